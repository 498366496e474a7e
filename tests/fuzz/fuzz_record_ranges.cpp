// Any bytes as a conversion's file of record ranges: refused, or read into
// ranges that follow one another and that, written again, are the same
// bytes. Must not crash or run into undefined behaviour.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/record_ranges.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    omvik::RecordRanges ranges;
    if (omvik::parse_record_ranges(bytes, ranges)) return 0;
    uint64_t reached = ranges.header.end;
    for (const omvik::ByteRange& range : ranges.graphs) {
        if (range.begin < reached || range.end < range.begin) std::abort();
        reached = range.end;
    }
    omvik::StringTarget target;
    {
        omvik::OutputBuffer out(target);
        omvik::RecordRangesWriter writer(out);
        for (const omvik::ByteRange& range : ranges.graphs) writer.graph(range);
        writer.header(ranges.header);
        writer.finish();
    }
    if (target.bytes != bytes) std::abort();
    return 0;
}
