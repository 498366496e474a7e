#pragma once
// The layout of an index file, for its writers and readers alike. All
// integers are little-endian, without padding:
//   dictionary: label count (8), then per label its text, '\n', its id (4);
//   tree: the reserved word (8), then every node record in pre-order;
//   node record: label (4), child count (8), entry count (8), entries.
// The entries of a record depend on the program: the console's are a graph
// number (4) and an occurrence count (8).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace omvik::index_format {

constexpr std::size_t kCountWidth = 8;  // label count, reserved word, child and entry counts
constexpr std::size_t kIdWidth = 4;     // label ids, node labels, graph numbers
constexpr std::size_t kSmallestLabelEntry = 1 + 1 + kIdWidth;  // one byte of text, newline, id

constexpr std::size_t kChildCountOffset = kIdWidth;
constexpr std::size_t kEntryCountOffset = kChildCountOffset + kCountWidth;
constexpr std::size_t kNodeRecord = kEntryCountOffset + kCountWidth;

constexpr std::size_t kOccurrenceWidth = 8;
constexpr std::size_t kGraphEntry = kIdWidth + kOccurrenceWidth;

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

// A signed 32-bit field: two's complement of its four bytes.
inline int32_t decode_i32(const unsigned char* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(decode_le(bytes, kIdWidth)));
}

}  // namespace omvik::index_format
