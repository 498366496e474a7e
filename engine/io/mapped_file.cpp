/*
 * Opens a file by name, or takes a descriptor already open, and holds its bytes as a private
 * read-only mapping. Opening by name gets a descriptor and passes it to map, which does the fstat
 * and mmap. Both release the earlier mapping first, so after a failure the object is empty.
 */
#include "engine/io/mapped_file.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/io/input_file.h"

namespace omvik {

MappedFile::~MappedFile() { release(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void MappedFile::release() {
    if (data_) ::munmap(const_cast<unsigned char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

MappedFile::Opened MappedFile::open(const std::string& path, bool whole) {
    release();
    InputFailure failure;
    const int fd = open_regular_file(path, failure);
    if (fd < 0) {
        const Outcome outcome = failure.kind == InputFailure::Kind::unreadable ? Outcome::cannot_read : Outcome::missing;
        return {outcome, {failure.detail, {}}};
    }
    // A mapping outlives the descriptor it was made from, so the descriptor can be closed whether
    // or not this succeeds.
    Opened opened = map(fd, whole);
    ::close(fd);
    return opened;
}

MappedFile::Opened MappedFile::map(int fd, bool whole) {
    release();
    struct stat info;
    if (::fstat(fd, &info) != 0) return {Outcome::cannot_read, {std::strerror(errno), {}}};
    const auto size = static_cast<std::size_t>(info.st_size);
    // An empty file maps to nothing: there is nothing to read.
    if (size > 0) {
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | (whole ? MAP_POPULATE : 0), fd, 0);
        if (mapped == MAP_FAILED) return {Outcome::cannot_read, {std::strerror(errno), {}}};
        // Set only once mmap has succeeded; otherwise data_ stays null, which release takes as
        // nothing to unmap.
        data_ = static_cast<const unsigned char*>(mapped);
        size_ = size;
    }
    return {Outcome::mapped, {}};
}

}  // namespace omvik
