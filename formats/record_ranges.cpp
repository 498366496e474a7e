/*
 * Writes and checks a file of byte ranges closed by a trailer. The writer streams: each word goes
 * through put(), which also adds it to the running checksum, and finish() appends the header's
 * range and the count, known only then. So header() must be called before finish(). The parser
 * needs all the bytes at once, since it finds the trailer from the end.
 */
#include "formats/record_ranges.h"

#include <zlib.h>

#include <string_view>

#include "engine/indexing/index_format.h"
#include "formats/byte_input.h"

namespace omvik {

namespace {

constexpr std::string_view kMagic = "OMVKRNG1";
constexpr std::size_t kWord = 8;
constexpr std::size_t kRange = 2 * kWord;
// The header's range, the graph count and the checksum.
constexpr std::size_t kTrailer = kRange + 2 * kWord;

uint64_t crc_of(uint64_t crc, const void* data, std::size_t size) {
    return crc32_z(static_cast<uLong>(crc), static_cast<const Bytef*>(data), size);
}

uint64_t word_at(const std::string& bytes, std::size_t at) {
    return index_format::decode_le(reinterpret_cast<const unsigned char*>(bytes.data()) + at, kWord);
}

ByteRange range_at(const std::string& bytes, std::size_t at) { return {word_at(bytes, at), word_at(bytes, at + kWord)}; }

}  // namespace

RecordRangesWriter::RecordRangesWriter(OutputBuffer& out) : out_(out) {
    out_.put(kMagic.data(), kMagic.size());
    crc_ = crc_of(0, kMagic.data(), kMagic.size());
}

void RecordRangesWriter::put(uint64_t value) {
    unsigned char bytes[kWord];
    index_format::encode_le(bytes, value, kWord);
    out_.put(bytes, kWord);
    crc_ = crc_of(crc_, bytes, kWord);
}

void RecordRangesWriter::graph(ByteRange range) {
    put(range.begin);
    put(range.end);
    ++graphs_;
}

void RecordRangesWriter::finish() {
    put(header_.begin);
    put(header_.end);
    put(graphs_);
    // Not through put(): the checksum covers the bytes before it, not itself.
    out_.put_u64(crc_);
}

Problem parse_record_ranges(const std::string& bytes, RecordRanges& ranges) {
    // The size is checked first, or the subtraction for `trailer` could wrap below zero.
    if (bytes.size() < kMagic.size() + kTrailer || bytes.compare(0, kMagic.size(), kMagic) != 0)
        return {"not a file of record ranges", {}};
    const std::size_t trailer = bytes.size() - kTrailer;
    const uint64_t count = word_at(bytes, trailer + kRange);
    // Two graphs make 8 + 2 * 16 + 32 = 72 bytes: trailer is 40, and (40 - 8) / 16 = 2 must be the
    // stored count. This also bounds the count before memory is reserved for it.
    if ((trailer - kMagic.size()) % kRange != 0 || (trailer - kMagic.size()) / kRange != count)
        return {"damaged: cut short or padded", {}};
    if (crc_of(0, bytes.data(), bytes.size() - kWord) != word_at(bytes, bytes.size() - kWord))
        return {"damaged: its checksum does not match", {}};
    ranges.header = range_at(bytes, trailer);
    ranges.graphs.clear();
    ranges.graphs.reserve(count);
    // Records follow one another in their file, after the header.
    uint64_t reached = ranges.header.end;
    if (ranges.header.begin > ranges.header.end) return {"damaged: a range runs backwards", {}};
    for (std::size_t at = kMagic.size(); at < trailer; at += kRange) {
        const ByteRange range = range_at(bytes, at);
        // Ranges may touch or be empty but not go back: after {10, 30}, {30, 45} passes and {25,
        // 40} does not.
        if (range.begin < reached || range.end < range.begin)
            return {"damaged: graph " + std::to_string(ranges.graphs.size()) + "'s range overlaps or runs backwards", {}};
        reached = range.end;
        ranges.graphs.push_back(range);
    }
    return {};
}

Problem read_record_ranges(const std::string& path, RecordRanges& ranges) {
    ByteInput input;
    if (!input.open(path)) return input.problem();
    std::string bytes;
    char block[1 << 16];
    while (std::size_t got = input.read(block, sizeof block)) bytes.append(block, got);
    // read() gives 0 at a failure as well as at the end, so bytes cut short by a failure must not
    // reach the parser.
    if (input.failed()) return input.problem();
    return parse_record_ranges(bytes, ranges);
}

}  // namespace omvik
