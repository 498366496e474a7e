#include "formats/byte_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/io/fd_io.h"
#include "engine/io/input_file.h"
#include "formats/file_format.h"

namespace omvik {

namespace {

// zlib's own buffer: large reads keep its calls few.
constexpr unsigned kGzipBuffer = 1u << 17;

}  // namespace

ByteInput::~ByteInput() {
    if (gz_)
        ::gzclose(gz_);  // closes fd_ too
    else if (fd_ >= 0)
        ::close(fd_);
}

std::size_t ByteInput::fail(std::string reason, std::string detail) {
    if (!problem_) problem_ = {std::move(reason), std::move(detail)};
    return 0;
}

bool ByteInput::open(const std::string& path) {
    InputFailure failure;
    fd_ = open_regular_file(path, failure);
    if (fd_ < 0) {
        problem_ = {failure.detail, {}};
        return false;
    }
    if (!gzip_named(path)) return true;
    gz_ = ::gzdopen(fd_, "rb");
    if (!gz_) {
        problem_ = {"cannot read it through gzip", std::strerror(errno)};
        return false;
    }
    ::gzbuffer(gz_, kGzipBuffer);
    // zlib passes bytes that are not gzip through as they are; here a name
    // that says gzip must hold it.
    if (::gzdirect(gz_) == 1) {
        problem_ = {"not in gzip format", {}};
        return false;
    }
    return true;
}

std::size_t ByteInput::read(char* data, std::size_t size) {
    if (problem_ || size == 0) return 0;
    if (gz_) {
        const auto want = static_cast<unsigned>(std::min<std::size_t>(size, std::numeric_limits<int>::max()));
        int got = ::gzread(gz_, data, want);
        if (got > 0) return static_cast<std::size_t>(got);
        // At the end zlib reads as much as there is: a stream cut short is
        // told only by its error code.
        int code = Z_OK;
        const char* message = ::gzerror(gz_, &code);
        if (got == 0 && code == Z_OK) return 0;
        if (code == Z_ERRNO) return fail("cannot read it", std::strerror(errno));
        // zlib names the file as "<fd:3>: " before its message.
        std::string_view text = message ? message : "";
        if (text.rfind("<fd:", 0) == 0 && text.find(">: ") != std::string_view::npos)
            text.remove_prefix(text.find(">: ") + 3);
        return fail("cannot read it through gzip", std::string(text));
    }
    const ssize_t got = read_some(fd_, data, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    return fail("cannot read it", std::strerror(errno));
}

bool ByteInput::skip(uint64_t size) {
    if (problem_) return false;
    if (!gz_) {
        if (size > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
            errno = EOVERFLOW;
        else if (::lseek(fd_, static_cast<off_t>(size), SEEK_CUR) >= 0)
            return true;
        fail("cannot read it", std::strerror(errno));
        return false;
    }
    char block[1 << 16];
    while (size > 0) {
        const std::size_t got = read(block, static_cast<std::size_t>(std::min<uint64_t>(size, sizeof block)));
        if (got == 0) return !problem_;
        size -= got;
    }
    return true;
}

}  // namespace omvik
