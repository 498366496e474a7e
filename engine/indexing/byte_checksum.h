#pragma once
// A checksum over words, enough to tell damaged bytes from whole ones; not
// a guard against forgery.

#include <cstddef>
#include <cstdint>

#include "engine/indexing/index_format.h"

namespace omvik {

inline uint64_t byte_checksum(const unsigned char* data, std::size_t size) {
    uint64_t hash = 0xcbf29ce484222325u;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        hash = (hash ^ index_format::decode_le(data + i, 8)) * 0x100000001b3u;
        hash ^= hash >> 29;
    }
    for (; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3u;
    return hash ^ size;
}

}  // namespace omvik
