#pragma once
// A content fingerprint: the CRC-32 of the bytes (zlib's, the polynomial of
// gzip and PNG), written "crc32:" and eight lowercase hex digits. Beside a
// file's size it tells a damaged or substituted file from the one recorded,
// by chance one in four billion; it is no defence against a forgery.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace omvik {

class Fingerprint {
public:
    // Adds bytes, in order; allocates nothing.
    void add(const char* data, std::size_t size);
    void add(std::string_view bytes) { add(bytes.data(), bytes.size()); }

    // "crc32:1a2b3c4d" of every byte added so far.
    std::string text() const;
    // The eight hex digits alone.
    std::string hex() const;

private:
    uint32_t crc_ = 0;
};

// Whether `text` is written as Fingerprint::text() writes.
bool is_fingerprint_text(std::string_view text);

// The fingerprint of every byte of the regular file `path`, or an empty
// string with `problem` saying why it could not be read.
std::string fingerprint_file(const std::string& path, std::string& problem);

// The fingerprint of the bytes of `fd` from `begin` up to `end`, read in
// large blocks; an empty string when they cannot all be read.
std::string fingerprint_range(int fd, uint64_t begin, uint64_t end);

}  // namespace omvik
