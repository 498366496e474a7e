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

#include "engine/io/little_endian.h"

namespace omvik::index_format {

constexpr std::size_t kCountWidth = 8;  // label count, reserved word, child and entry counts
constexpr std::size_t kIdWidth = 4;     // label ids, node labels, graph numbers
constexpr std::size_t kSmallestLabelEntry = 1 + 1 + kIdWidth;  // one byte of text, newline, id

constexpr std::size_t kChildCountOffset = kIdWidth;
constexpr std::size_t kEntryCountOffset = kChildCountOffset + kCountWidth;
constexpr std::size_t kNodeRecord = kEntryCountOffset + kCountWidth;

constexpr std::size_t kOccurrenceWidth = 8;
constexpr std::size_t kGraphEntry = kIdWidth + kOccurrenceWidth;

// The file's integers, read and written little-endian.
using omvik::append_le;
using omvik::decode_le;
using omvik::encode_le;

// A signed 32-bit field: two's complement of its four bytes.
inline int32_t decode_i32(const unsigned char* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(decode_le(bytes, kIdWidth)));
}

}  // namespace omvik::index_format
