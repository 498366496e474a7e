// The result records another program reads: every mode in both formats,
// byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/output_buffer.h"
#include "omvik/output/result_writer.h"

using namespace omvik;

namespace {

// Sends fixed records through a ResultWriter into an OutputBuffer over an in-memory string, then
// compares that string with the expected text. The first test takes one list of records through
// every mode and format, the others try extreme numbers and a line too long for the buffer. In
// each, writer and buffer live in an inner block and the string is read only after it closes,
// because output may still sit in the buffer until then.
struct Record {
    std::size_t query;
    const char* query_name;
    std::int64_t graph;
    const char* graph_name;
    std::vector<int> mapping;  // matches
    std::uint64_t count;       // count and total
};

// Records of two queries over two graphs; the names and the repeated query
// number with a new name catch a start kept for the wrong record.
const std::vector<Record> kRecords = {
    {0, "q0", 3, "g3", {5, 7, 3}, 2},
    {0, "q0", 3, "g3", {7, 5, 3}, 2},
    {0, "q0", 8, "g8", {1, 2, 0}, 1},
    {1, "q\"1", 8, "g8", {4}, 12345678901234},
    {1, "q1'", 8, "g\xFF", {}, 0},
};

// Gives the whole output of one writer fed every record in order. Using a single writer matters:
// whatever it carries over from one record to the next is put to the test here.
std::string write(OutputFormat format, ResultMode mode, bool names) {
    StringTarget target;
    {
        omvik::OutputBuffer buffer(target);
        ResultWriter writer(buffer, format, mode, names);
        for (const Record& r : kRecords) {
            switch (mode) {
            case ResultMode::matches:
                // The last record has an empty mapping, so this passes a length of 0 with a
                // pointer that must not be read; TSV then ends the line right after the second
                // tab.
                writer.match(r.query, r.query_name, r.graph, r.graph_name, r.mapping.data(), r.mapping.size());
                break;
            case ResultMode::graphs: writer.graph(r.query, r.query_name, r.graph, r.graph_name); break;
            case ResultMode::count: writer.count(r.query, r.query_name, r.graph, r.graph_name, r.count); break;
            // A total takes no graph, so records that differ only in their graph give lines of the
            // same shape.
            case ResultMode::total: writer.total(r.query, r.query_name, r.count); break;
            }
        }
    }
    return target.bytes;
}

// With names on, TSV puts the graph's name where its number stood, so 3 becomes g3, while the
// query remains a number. The byte \xFF goes into TSV unchanged. JSONL carries number and name
// together.
TEST(ResultWriter, WritesEveryModeInBothFormats) {
    struct Case {
        OutputFormat format;
        ResultMode mode;
        bool names;
        std::string output;
    } cases[] = {
        {OutputFormat::tsv, ResultMode::matches, false,
         "0\t3\t0:5 1:7 2:3\n"
         "0\t3\t0:7 1:5 2:3\n"
         "0\t8\t0:1 1:2 2:0\n"
         "1\t8\t0:4\n"
         "1\t8\t\n"},
        {OutputFormat::tsv, ResultMode::matches, true,
         "0\tg3\t0:5 1:7 2:3\n"
         "0\tg3\t0:7 1:5 2:3\n"
         "0\tg8\t0:1 1:2 2:0\n"
         "1\tg8\t0:4\n"
         "1\tg\xFF\t\n"},
        {OutputFormat::tsv, ResultMode::graphs, false, "0\t3\n0\t3\n0\t8\n1\t8\n1\t8\n"},
        {OutputFormat::tsv, ResultMode::graphs, true, "0\tg3\n0\tg3\n0\tg8\n1\tg8\n1\tg\xFF\n"},
        {OutputFormat::tsv, ResultMode::count, false, "0\t3\t2\n0\t3\t2\n0\t8\t1\n1\t8\t12345678901234\n1\t8\t0\n"},
        {OutputFormat::tsv, ResultMode::count, true, "0\tg3\t2\n0\tg3\t2\n0\tg8\t1\n1\tg8\t12345678901234\n1\tg\xFF\t0\n"},
        // A total has no graph for a name to stand in for.
        {OutputFormat::tsv, ResultMode::total, false, "0\t2\n0\t2\n0\t1\n1\t12345678901234\n1\t0\n"},
        {OutputFormat::tsv, ResultMode::total, true, "0\t2\n0\t2\n0\t1\n1\t12345678901234\n1\t0\n"},
        {OutputFormat::jsonl, ResultMode::matches, false,
         R"({"query":0,"query_name":"q0","graph":3,"graph_name":"g3","mapping":[5,7,3]})" "\n"
         R"({"query":0,"query_name":"q0","graph":3,"graph_name":"g3","mapping":[7,5,3]})" "\n"
         R"({"query":0,"query_name":"q0","graph":8,"graph_name":"g8","mapping":[1,2,0]})" "\n"
         R"({"query":1,"query_name":"q\"1","graph":8,"graph_name":"g8","mapping":[4]})" "\n"
         R"({"query":1,"query_name":"q1'","graph":8,"graph_name":"g�","mapping":[]})" "\n"},
        {OutputFormat::jsonl, ResultMode::graphs, false,
         R"({"query":0,"query_name":"q0","graph":3,"graph_name":"g3"})" "\n"
         R"({"query":0,"query_name":"q0","graph":3,"graph_name":"g3"})" "\n"
         R"({"query":0,"query_name":"q0","graph":8,"graph_name":"g8"})" "\n"
         R"({"query":1,"query_name":"q\"1","graph":8,"graph_name":"g8"})" "\n"
         R"({"query":1,"query_name":"q1'","graph":8,"graph_name":"g�"})" "\n"},
        {OutputFormat::jsonl, ResultMode::count, false,
         R"({"query":0,"query_name":"q0","graph":3,"graph_name":"g3","count":2})" "\n"
         R"({"query":0,"query_name":"q0","graph":3,"graph_name":"g3","count":2})" "\n"
         R"({"query":0,"query_name":"q0","graph":8,"graph_name":"g8","count":1})" "\n"
         R"({"query":1,"query_name":"q\"1","graph":8,"graph_name":"g8","count":12345678901234})" "\n"
         R"({"query":1,"query_name":"q1'","graph":8,"graph_name":"g�","count":0})" "\n"},
        {OutputFormat::jsonl, ResultMode::total, false,
         R"({"query":0,"query_name":"q0","count":2})" "\n"
         R"({"query":0,"query_name":"q0","count":2})" "\n"
         R"({"query":0,"query_name":"q0","count":1})" "\n"
         R"({"query":1,"query_name":"q\"1","count":12345678901234})" "\n"
         R"({"query":1,"query_name":"q1'","count":0})" "\n"},
    };
    // Mode and names go into the failure message because every case shares this one test body.
    for (const Case& c : cases) {
        EXPECT_EQ(write(c.format, c.mode, c.names), c.output)
            << (c.format == OutputFormat::tsv ? "tsv" : "jsonl") << " mode " << static_cast<int>(c.mode)
            << (c.names ? " with names" : "");
        // Names change nothing in JSONL.
        if (c.format == OutputFormat::jsonl) {
            EXPECT_EQ(write(c.format, c.mode, true), c.output);
        }
    }
}

// Covers the largest and smallest values of the signed types and the largest unsigned 64-bit one,
// where a conversion through a narrower or signed type would show up as a different number.
TEST(ResultWriter, WritesNumbersAtTheEdgesOfTheirTypes) {
    StringTarget target;
    {
        omvik::OutputBuffer buffer(target);
        ResultWriter tsv(buffer, OutputFormat::tsv, ResultMode::matches, false);
        // The minimum is written as a subtraction because 2147483648 does not fit an int, so its
        // negation would not be an int expression. The graph number below is built the same way
        // for 64 bits.
        const int mapping[] = {2147483647, -2147483647 - 1, 0};
        tsv.match(18446744073709551615u, "q", -9223372036854775807 - 1, "g", mapping, 3);
        // Both writers share one buffer, so the JSONL line must follow the TSV line in call order.
        ResultWriter json(buffer, OutputFormat::jsonl, ResultMode::count, false);
        json.count(0, "q", 9223372036854775807, "g", 18446744073709551615u);
    }
    EXPECT_EQ(target.bytes,
              "18446744073709551615\t-9223372036854775808\t0:2147483647 1:-2147483648 2:0\n"
              R"({"query":0,"query_name":"q","graph":9223372036854775807,"graph_name":"g","count":18446744073709551615})"
              "\n");
}

// A query of many nodes gives a line longer than the whole 64 KiB buffer.
TEST(ResultWriter, WritesALineLongerThanTheBufferWhole) {
    std::vector<int> mapping(20000);
    std::string pairs, values;
    for (std::size_t q = 0; q < mapping.size(); ++q) {
        // Values fall from 140000 at node 0 to 7 at node 19999, so they differ in width and a lost
        // or repeated stretch of the line changes the text.
        mapping[q] = static_cast<int>(mapping.size() - q) * 7;
        // The separator goes before every entry but the first: "0:140000 1:139993" and so on, with
        // none at the end.
        pairs += (q ? " " : "") + std::to_string(q) + ":" + std::to_string(mapping[q]);
        values += (q ? "," : "") + std::to_string(mapping[q]);
    }
    for (OutputFormat format : {OutputFormat::tsv, OutputFormat::jsonl}) {
        StringTarget target;
        {
            omvik::OutputBuffer buffer(target);
            ResultWriter writer(buffer, format, ResultMode::matches, false);
            // The same array with length 1 gives a short line holding only 140000. One goes before
            // the long line, so the buffer may already be partly filled when that starts, and one
            // after it, to show that writing carries on properly.
            writer.match(1, "big", 2, "g", mapping.data(), 1);
            writer.match(1, "big", 2, "g", mapping.data(), mapping.size());
            writer.match(1, "big", 2, "g", mapping.data(), 1);
        }
        std::string small = format == OutputFormat::tsv
                                ? "1\t2\t0:140000\n"
                                : R"({"query":1,"query_name":"big","graph":2,"graph_name":"g","mapping":[140000]})" "\n";
        std::string big = format == OutputFormat::tsv
                              ? "1\t2\t" + pairs + "\n"
                              : R"({"query":1,"query_name":"big","graph":2,"graph_name":"g","mapping":[)" + values + "]}\n";
        // Guards the premise of the test: should the line ever fit in 65536 bytes, it would prove
        // nothing. In JSONL, 18572 of the values have five digits or more, which with their commas
        // is already over 111000 bytes.
        EXPECT_GT(big.size(), std::size_t{1} << 16);
        EXPECT_EQ(target.bytes, small + big + small);
    }
}

}  // namespace
