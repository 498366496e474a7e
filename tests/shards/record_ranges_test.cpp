// What bounds a shard answer's records: the graph number a record names,
// read past a query name that may hold anything a JSON string can, and the
// ranges of the trailer it must fall in. A TSV record with names names its
// graph by name, so only its query is bounded.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "engine/io/fingerprint.h"
#include "omvik/output/record_fields.h"
#include "omvik/shards/shard_results.h"
#include "tests/support/test_support.h"

using namespace testing_support;
using omvik::OutputFormat;
using omvik::ResultMode;

namespace {

TEST(RecordGraph, IsReadInEveryRecordThatNumbersOne) {
    struct Case {
        std::string line;
        OutputFormat format;
        bool numbered;
        uint64_t graph;
    };
    const Case cases[] = {
        {"1\t42\t0:1 1:0", OutputFormat::tsv, true, 42},
        {"1\t42", OutputFormat::tsv, true, 42},
        {"1\t42\t7", OutputFormat::tsv, true, 42},
        {"1\tg42\t0:1", OutputFormat::tsv, false, 0},
        {"1", OutputFormat::tsv, false, 0},
        {R"({"query":0,"query_name":"q","graph":9,"graph_name":"g"})", OutputFormat::jsonl, true, 9},
        // A name may hold what the graph's key looks like, its quotes escaped.
        {R"({"query":0,"query_name":"a\",\"graph\":5,\\","graph":9,"graph_name":"g","mapping":[0]})",
         OutputFormat::jsonl, true, 9},
        {R"({"query":0,"query_name":"q","count":3})", OutputFormat::jsonl, false, 0},
        {R"({"query":0,"query_name":"q\)", OutputFormat::jsonl, false, 0},
        {R"({"query":0,"query_name":"q","graph":-1,"graph_name":"g"})", OutputFormat::jsonl, false, 0},
    };
    for (const Case& c : cases) {
        uint64_t graph = 0;
        EXPECT_EQ(omvik::record_graph(c.line, c.format, graph), c.numbered) << c.line;
        if (c.numbered) {
            EXPECT_EQ(graph, c.graph) << c.line;
        }
    }
}

// Whether the answer of a shard holding graphs 10 to 11 of a run of two
// queries, with `records`, is taken; what is wrong with it otherwise.
std::string checked_records(const std::vector<std::string>& records, bool names, ResultMode mode) {
    omvik::ShardResultTrailer trailer;
    trailer.manifest = trailer.options = "crc32:00000000";
    trailer.shards = 2;
    trailer.shard = 1;
    trailer.run = "r";
    trailer.queries = 2;
    trailer.first_graph = 10;
    trailer.graphs = 2;
    trailer.names = names;
    trailer.mode = mode;
    std::string body;
    for (const std::string& record : records) body += record + "\n";
    trailer.records = records.size();
    trailer.record_bytes = body.size();
    omvik::Fingerprint checksum;
    checksum.add(body);
    trailer.checksum = checksum.text();
    TempDir dir;
    write_file(dir.file("shard-1.tsv"), body + omvik::trailer_line(trailer));
    const int fd = ::open(dir.file("shard-1.tsv").c_str(), O_RDONLY);
    omvik::ShardResult result;
    std::string problem = omvik::check_shard_result(fd, result);
    ::close(fd);
    return problem;
}

TEST(ShardResultRecords, FallWithinTheRunsQueriesAndTheShardsGraphs) {
    struct Case {
        std::vector<std::string> records;
        bool names;
        ResultMode mode;
        std::string problem;
    };
    const std::string beyond = "damaged: line 2 is not a record of one of the shard's graphs (10 to 11)";
    const Case cases[] = {
        {{"0\t10\t0:0", "1\t11\t0:0"}, false, ResultMode::matches, ""},
        {{"0\t10\t0:0", "1\t12\t0:0"}, false, ResultMode::matches, beyond},
        {{"0\t10", "0\t9"}, false, ResultMode::graphs, beyond},
        {{"0\t10\t1", "2\t10\t1"}, false, ResultMode::count, "damaged: line 2 answers query 2, the run has 2"},
        // Names are not numbers: any name is the shard's to give.
        {{"0\t10", "1\t12"}, true, ResultMode::graphs, ""},
        {{"0\tg10", "2\tg12"}, true, ResultMode::graphs, "damaged: line 2 answers query 2, the run has 2"},
        {{"0\t99", "1\t0"}, false, ResultMode::total, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records[1]);
        EXPECT_EQ(checked_records(c.records, c.names, c.mode), c.problem);
    }
}

}  // namespace
