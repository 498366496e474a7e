#pragma once
// Unsigned integers as little-endian bytes, the byte order of every file
// omvik writes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace omvik {

// The unsigned value of `width` (at most 8) little-endian bytes.
inline uint64_t decode_le(const unsigned char* bytes, std::size_t width) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The machine's byte order is the file's: the common widths are one load.
    if (width == 8) {
        uint64_t value;
        std::memcpy(&value, bytes, 8);
        return value;
    }
    if (width == 4) {
        uint32_t value;
        std::memcpy(&value, bytes, 4);
        return value;
    }
#endif
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= uint64_t{bytes[i]} << (8 * i);
    return value;
}

// Writes the low `width` (at most 8) bytes of `value` little-endian at `bytes`.
inline void encode_le(unsigned char* bytes, uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The same appended to `out`.
inline void append_le(std::string& out, uint64_t value, std::size_t width) {
    unsigned char bytes[8];
    encode_le(bytes, value, width);
    out.append(reinterpret_cast<const char*>(bytes), width);
}

}  // namespace omvik
