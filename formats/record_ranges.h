#pragma once
// Where each graph of a conversion lies in the file it was converted from,
// kept beside the conversion as IN.omvik.ranges, so that `omvik query
// --records` can write the records as they stand in IN. Offsets are of IN's
// data as read (a gzipped file's, decompressed). The header is what the
// format keeps before its first record (a SMILES file's title line), empty
// when there is none.
//
// Layout, little-endian: the magic "OMVKRNG1"; per graph, in graph order,
// its begin (8) and end (8); then the header's begin (8) and end (8), the
// graph count (8) and the CRC-32 (8, zlib's) of all bytes before it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/output_buffer.h"
#include "engine/io/problem.h"
#include "formats/byte_range.h"

namespace omvik {

struct RecordRanges {
    ByteRange header;
    std::vector<ByteRange> graphs;
};

// Writes a ranges file into `out` as the graphs come, holding none of them.
class RecordRangesWriter {
public:
    explicit RecordRangesWriter(OutputBuffer& out);

    void graph(ByteRange range);
    void header(ByteRange range) { header_ = range; }
    // Writes what follows the graphs, once after the last.
    void finish();

private:
    void put(uint64_t value);

    OutputBuffer& out_;
    ByteRange header_;
    uint64_t graphs_ = 0;
    uint64_t crc_ = 0;
};

// Reads the ranges file `path` whole; a problem when it cannot be read or is
// no sound ranges file (cut short, padded, its checksum not matching, ranges
// that overlap or run backwards).
Problem read_record_ranges(const std::string& path, RecordRanges& ranges);
// The same from the file's bytes.
Problem parse_record_ranges(const std::string& bytes, RecordRanges& ranges);

}  // namespace omvik
