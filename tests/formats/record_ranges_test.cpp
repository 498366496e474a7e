// Where records lie in their files: the lines' ranges, the SD and gspan
// records' ranges as their readers cut them, and the ranges file a
// conversion keeps, read back whole or refused by what is wrong with it.

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "formats/gspan_reader.h"
#include "formats/record_ranges.h"
#include "formats/sd_records.h"
#include "tests/support/test_support.h"

namespace omvik {

// For gtest's messages, found beside the type.
std::ostream& operator<<(std::ostream& out, const ByteRange& range) {
    return out << "[" << range.begin << ", " << range.end << ")";
}

}  // namespace omvik

namespace {

using omvik::ByteRange;
using testing_support::TempDir;
using testing_support::write_file;

std::string gzipped(const std::string& bytes) {
    std::string out(compressBound(bytes.size()) + 32, '\0');
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

TEST(LineRanges, HoldEachLineWithItsNewlineAcrossBlocksAndThroughGzip) {
    // Lines longer than a block, lines across the edge of one, a '\r' kept
    // and a last line without '\n'.
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += std::string(static_cast<std::size_t>(i * 37 % 101), 'x') + "\n";
    bytes += std::string(200000, 'y') + "\r\n\n" + "last";
    for (const bool gzip : {false, true}) {
        TempDir dir;
        const std::string path = dir.file(gzip ? "lines.gz" : "lines");
        write_file(path, gzip ? gzipped(bytes) : bytes);
        omvik::ByteInput input;
        ASSERT_TRUE(input.open(path));
        omvik::FileLines lines(input);
        uint64_t reached = 0;
        for (std::string_view line; lines.next(line);) {
            const ByteRange range = lines.line_range();
            ASSERT_EQ(range.begin, reached) << "line " << lines.line_number();
            const std::string held = bytes.substr(range.begin, range.end - range.begin);
            ASSERT_TRUE(held == std::string(line) + "\n" || (range.end == bytes.size() && held == line))
                << "line " << lines.line_number();
            EXPECT_EQ(lines.offset(), range.end);
            reached = range.end;
        }
        EXPECT_EQ(reached, bytes.size()) << gzip;
    }
}

template <class Reader, class Record>
std::vector<ByteRange> ranges_read(const std::string& bytes, bool (*next)(Reader&, Record&, ByteRange&)) {
    TempDir dir;
    write_file(dir.file("f"), bytes);
    omvik::ByteInput input;
    EXPECT_TRUE(input.open(dir.file("f")));
    omvik::FileLines lines(input);
    Reader reader(lines);
    std::vector<ByteRange> ranges;
    Record record;
    for (ByteRange range; next(reader, record, range);) ranges.push_back(range);
    return ranges;
}

bool next_sd(omvik::SdRecordReader& reader, omvik::SdRecord& record, ByteRange& range) {
    if (!reader.next(record)) return false;
    range = record.range;
    return true;
}

// Bad records too: each has its place, whether it gives a graph or not.
bool next_gspan(omvik::GspanReader& reader, omvik::GraphRecord& graph, ByteRange& range) {
    omvik::RecordProblem problem;
    const auto next = reader.next(graph, problem);
    range = reader.range();
    return next == omvik::GspanReader::Next::graph || next == omvik::GspanReader::Next::bad_record;
}

std::vector<ByteRange> sd_ranges(const std::string& bytes) { return ranges_read(bytes, next_sd); }
std::vector<ByteRange> gspan_ranges(const std::string& bytes) { return ranges_read(bytes, next_gspan); }

TEST(RecordRanges, RunOverEachRecordAsItsReaderCutsIt) {
    struct Case {
        std::vector<ByteRange> (*read)(const std::string&);
        std::string bytes;
        std::vector<ByteRange> ranges;
    };
    const std::vector<Case> cases = {
        // From the title line through "$$$$": a blank title line is the
        // record's, a last record may lack "$$$$", and blank lines after the
        // last one are no record.
        {sd_ranges, "a\nb\n$$$$\n\nc\n$$$$\r\nd\ne", {{0, 9}, {9, 18}, {18, 21}}},
        {sd_ranges, "a\n$$$$\n\n  \n", {{0, 7}}},
        {sd_ranges, "$$$$\na\n$$$$\n", {{5, 12}}},
        // From a 't' line to the next: blank lines are the graph's before
        // them, the end line is no graph's.
        {gspan_ranges, "t # a\nv 0 C\n\nt # bad\nv 0 C\ne 0 7 1\nt # b\nv 0 N\nt # -1\nt # c\n",
         {{0, 13}, {13, 35}, {35, 47}}},
        {gspan_ranges, "\n\nt # a\nv 0 C\nt # b\nv 0 N", {{2, 14}, {14, 25}}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read(c.bytes), c.ranges) << c.bytes;
}

std::string ranges_file(const omvik::RecordRanges& ranges) {
    omvik::StringTarget target;
    {
        omvik::OutputBuffer out(target);
        omvik::RecordRangesWriter writer(out);
        for (const ByteRange& range : ranges.graphs) writer.graph(range);
        writer.header(ranges.header);
        writer.finish();
    }
    return target.bytes;
}

TEST(RangesFile, ReadsBackWhatWasWritten) {
    for (const omvik::RecordRanges& written :
         {omvik::RecordRanges{{0, 12}, {{12, 30}, {31, 31}, {31, 90}}}, omvik::RecordRanges{}}) {
        omvik::RecordRanges read;
        EXPECT_FALSE(omvik::parse_record_ranges(ranges_file(written), read));
        EXPECT_EQ(read.header, written.header);
        EXPECT_EQ(read.graphs, written.graphs);
    }
}

TEST(RangesFile, RefusesEachWayItCanBeDamaged) {
    const std::string sound = ranges_file({{0, 0}, {{0, 5}, {5, 9}}});
    std::string flipped = sound;
    flipped[9] ^= 1;
    struct Case {
        const char* what;
        std::string bytes;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"empty", "", "not a file of record ranges"},
        {"another magic", "OMVKSIDE" + sound.substr(8), "not a file of record ranges"},
        {"cut short", sound.substr(0, sound.size() - 1), "damaged: cut short or padded"},
        {"cut by a range", sound.substr(0, 8) + sound.substr(24), "damaged: cut short or padded"},
        {"padded", sound.substr(0, 8) + std::string(16, '\0') + sound.substr(8), "damaged: cut short or padded"},
        {"a byte changed", flipped, "damaged: its checksum does not match"},
        {"ranges overlapping", ranges_file({{0, 0}, {{0, 5}, {4, 9}}}),
         "damaged: graph 1's range overlaps or runs backwards"},
        {"a range backwards", ranges_file({{0, 0}, {{6, 5}}}), "damaged: graph 0's range overlaps or runs backwards"},
        {"a header after the first graph", ranges_file({{0, 6}, {{5, 9}}}),
         "damaged: graph 0's range overlaps or runs backwards"},
    };
    for (const Case& c : cases) {
        omvik::RecordRanges read;
        EXPECT_EQ(omvik::parse_record_ranges(c.bytes, read).text(), c.problem) << c.what;
    }
}

}  // namespace
