/*
 * Computes a running CRC-32 and writes it as text. fingerprint_file opens the path, takes the size
 * from the open descriptor and passes that range to fingerprint_range, which feeds a Fingerprint
 * block by block. An empty string stands for failure throughout, which works because a real
 * fingerprint always has its prefix.
 */
#include "engine/io/fingerprint.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/io/fd_io.h"
#include "engine/io/file_stamp.h"
#include "engine/io/input_file.h"

namespace omvik {

namespace {

constexpr std::string_view kPrefix = "crc32:";
constexpr std::size_t kHexDigits = 8;
// Blocks large enough that the CRC runs at its full speed.
constexpr std::size_t kBlock = std::size_t{1} << 20;

}  // namespace

void Fingerprint::add(const char* data, std::size_t size) {
    // crc32_z goes on from the value passed in, so adding "ab" then "c" gives the same as adding
    // "abc".
    crc_ = static_cast<uint32_t>(crc32_z(crc_, reinterpret_cast<const Bytef*>(data), size));
}

std::string Fingerprint::hex() const {
    char digits[kHexDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(crc_));
    return digits;
}

std::string Fingerprint::text() const { return std::string(kPrefix) + hex(); }

// Exactly 14 characters: the 6 of the prefix and 8 digits. Uppercase digits are refused, since
// hex() never writes them.
bool is_fingerprint_text(std::string_view text) {
    if (text.size() != kPrefix.size() + kHexDigits || text.substr(0, kPrefix.size()) != kPrefix) return false;
    for (char c : text.substr(kPrefix.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string fingerprint_range(int fd, uint64_t begin, uint64_t end) {
    Fingerprint fingerprint;
    std::vector<char> block(kBlock);
    while (begin < end) {
        // A range of 2.5 MiB is read as 1, 1 and 0.5 MiB. An empty range reads nothing and gives
        // "crc32:00000000".
        const auto want = static_cast<std::size_t>(std::min<uint64_t>(end - begin, block.size()));
        if (pread_all(fd, block.data(), want, begin, "cannot read it")) return {};
        fingerprint.add(block.data(), want);
        begin += want;
    }
    return fingerprint.text();
}

std::string fingerprint_file(const std::string& path, std::string& problem) {
    InputFailure failure;
    int fd = open_regular_file(path, failure);
    if (fd < 0) {
        problem = failure.kind == InputFailure::Kind::missing ? "missing (" + failure.detail + ")" : failure.detail;
        return {};
    }
    FileStamp stamp;
    std::string fingerprint;
    // Bytes appended after the stamp is taken are left out.
    if (stamp_of_open(fd, stamp)) fingerprint = fingerprint_range(fd, 0, stamp.size);
    if (fingerprint.empty()) problem = Problem::from_errno("cannot read it").text();
    ::close(fd);
    return fingerprint;
}

}  // namespace omvik
