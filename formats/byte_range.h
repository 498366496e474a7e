#pragma once
// Where a record lies in the data of its file: bytes `begin` up to, not
// including, `end` (a gzipped file's offsets are those of its data once
// decompressed).

#include <cstdint>

namespace omvik {

struct ByteRange {
    uint64_t begin = 0;
    uint64_t end = 0;

    bool operator==(const ByteRange& other) const { return begin == other.begin && end == other.end; }
};

}  // namespace omvik
