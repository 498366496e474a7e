// A shard's answer in a run as omvik merge reads it back: its trailer, the
// checks of the whole file against it, the record fields the merge orders
// and adds up by, and the stats lines it sums.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/io/fingerprint.h"
#include "omvik/output/record_fields.h"
#include "omvik/output/stats_lines.h"
#include "omvik/shards/shard_results.h"
#include "tests/support/test_support.h"

using namespace testing_support;
using omvik::OutputFormat;
using omvik::ResultMode;

namespace {

omvik::ShardResultTrailer a_trailer() {
    omvik::ShardResultTrailer trailer;
    trailer.manifest = "crc32:0000beef";
    trailer.shard = 2;
    trailer.shards = 7;
    trailer.run = "r-1.x_2";
    trailer.options = "crc32:12345678";
    trailer.queries = 3;
    trailer.first_graph = 4;
    trailer.graphs = 6;
    trailer.format = OutputFormat::jsonl;
    trailer.mode = ResultMode::count;
    trailer.limit = 40;
    trailer.status = 3;
    trailer.records = 5;
    trailer.record_bytes = 123;
    trailer.stats = 2;
    trailer.checksum = "crc32:abcdef01";
    return trailer;
}

TEST(ShardResultTrailer, IsReadBackAsWritten) {
    const omvik::ShardResultTrailer written = a_trailer();
    const std::string line = omvik::trailer_line(written);
    ASSERT_EQ(line.back(), '\n');
    // The line is spelled out in full, so that a change in a field's name, order or form fails
    // here. The second field is the format's number, and the last one, complete, shows that the
    // line was written to its end.
    EXPECT_EQ(line,
              "omvik-shard-result\t2\tmanifest=crc32:0000beef\tshard=2\tof=7\trun=r-1.x_2\toptions=crc32:12345678\t"
              "queries=3\tfirst_graph=4\tgraphs=6\tnames=0\tformat=jsonl\tmode=count\tlimit=40\tstatus=3\trecords=5\trecord_bytes=123\tstats=2\t"
              "checksum=crc32:abcdef01\tcomplete\n");
    omvik::ShardResultTrailer read;
    // parse_trailer takes the line without its line break. What it read is compared by writing it
    // again, which covers each field the line holds.
    ASSERT_TRUE(omvik::parse_trailer(line.substr(0, line.size() - 1), read));
    EXPECT_EQ(omvik::trailer_line(read), line);
}

TEST(ShardResultTrailer, RefusesALineThatIsNotAWholeTrailer) {
    const std::string line = omvik::trailer_line(a_trailer());
    const std::string whole = line.substr(0, line.size() - 1);
    // The first place that matches is replaced. A text that is not there makes replace throw
    // std::out_of_range, so a case cannot go on with the good trailer unchanged.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The largest graphs value fits in 64 bits by itself, but added to first_graph=4 it would wrap
    // round to 3. With of=7 the shards are 0 to 6, so 7 is refused. A number has one spelling, so
    // 05 fails, and the fields have one order.
    const std::string refused[] = {
        whole.substr(0, whole.size() - 1),  // cut inside the last field
        whole.substr(0, whole.rfind('\t')),  // without "complete"
        whole + "\tcomplete",
        replaced("\t2\t", "\t1\t"),  // a trailer of the format before the run's counts
        replaced("names=0", "names=2"),
        replaced("graphs=6", "graphs=18446744073709551615"),  // numbers beyond 2^64
        replaced("shard=2", "shard=7"),  // a shard past the manifest's count
        replaced("status=3", "status=2"),  // a failed command writes no result
        replaced("mode=count", "mode=every"),
        replaced("format=jsonl", "format=csv"),
        replaced("run=r-1.x_2", "run=../x"),
        replaced("options=crc32:12345678", "options=12345678"),
        replaced("records=5", "records=05"),
        replaced("limit=40\tstatus=3", "status=3\tlimit=40"),
        "",
    };
    for (const std::string& text : refused) {
        omvik::ShardResultTrailer trailer;
        EXPECT_FALSE(omvik::parse_trailer(text, trailer)) << text;
    }
}

// The bytes of a shard result holding `records` and `stats`, each a line.
std::string result_bytes(const std::vector<std::string>& records, const std::vector<std::string>& stats,
                         omvik::ShardResultTrailer trailer) {
    // The trailer comes by value, so its counts and checksum can be set here to fit the lines
    // given. Bad lines then agree with their trailer in size and checksum, and a test can reach
    // the checks of their content.
    std::string body;
    for (const std::string& record : records) body += record + "\n";
    trailer.records = records.size();
    // Taken before the stats lines are added: record_bytes counts the records with their line
    // breaks and nothing after them.
    trailer.record_bytes = body.size();
    for (const std::string& line : stats) body += line + "\n";
    trailer.stats = stats.size();
    omvik::Fingerprint checksum;
    // The checksum covers records and stats lines but not the trailer, which has to carry it.
    checksum.add(body);
    trailer.checksum = checksum.text();
    return body + omvik::trailer_line(trailer);
}

// Puts the bytes in a file and returns what check_shard_result says of it, an empty text when the
// file is taken. The descriptor belongs to this function, which closes it after the check.
std::string checked(const TempDir& dir, const std::string& bytes, omvik::ShardResult& result) {
    write_file(dir.file("shard-0.tsv"), bytes);
    const int fd = ::open(dir.file("shard-0.tsv").c_str(), O_RDONLY);
    std::string problem = omvik::check_shard_result(fd, result);
    ::close(fd);
    return problem;
}

// Matches in TSV: the query, the graph, then the mapping. Query 0 has two records and query 1 has
// none, so query numbers may repeat and leave gaps, but they may not fall.
const std::vector<std::string> kRecords = {"0\t4\t0:1 1:0", "0\t4\t0:2 1:0", "2\t9\t0:0 1:1"};
const std::vector<std::string> kStats = {
    R"({"query":0,"candidates":3,"graphs":1,"matches":2,"load_seconds":0.000100,"filter_seconds":0.000020,"verify_seconds":0.000300})",
    R"({"query":2,"candidates":1,"graphs":1,"matches":1,"load_seconds":0.000100,"filter_seconds":0.000010,"verify_seconds":0.000040})",
};

omvik::ShardResultTrailer tsv_trailer() {
    omvik::ShardResultTrailer trailer = a_trailer();
    trailer.format = OutputFormat::tsv;
    trailer.mode = ResultMode::matches;
    return trailer;
}

TEST(ShardResultFile, IsTakenWhenItHoldsWhatItsTrailerSays) {
    TempDir dir;
    const std::string bytes = result_bytes(kRecords, kStats, tsv_trailer());
    omvik::ShardResult result;
    ASSERT_EQ(checked(dir, bytes, result), "");
    EXPECT_EQ(result.trailer.records, 3u);
    EXPECT_EQ(result.body_bytes, bytes.size() - omvik::trailer_line(result.trailer).size());
    // No record at all is an answer too.
    ASSERT_EQ(checked(dir, result_bytes({}, {}, tsv_trailer()), result), "");
}

TEST(ShardResultFile, IsRefusedCutShortOrDamaged) {
    TempDir dir;
    const std::string whole = result_bytes(kRecords, kStats, tsv_trailer());
    auto changed = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        std::string bytes;
        std::string problem;
    };
    // The cases made by result_bytes have right counts and a right checksum, so it is their
    // content that fails. Removing a record leaves 2 records and 2 stats lines, 4 against the
    // trailer's 3 + 2. In the last case the three records take 12 bytes each, 36 together, which
    // is also where find meets the first stats line; the added digit turns record_bytes=36 into
    // 136.
    const Case cases[] = {
        {"", "cut short: it is empty, without a trailer"},
        {whole.substr(0, 20), "cut short: it does not end with a trailer"},
        {whole.substr(0, whole.find("{\"query\":2")), "cut short: it does not end with a trailer"},
        {whole.substr(0, whole.size() - 1), "cut short: it does not end with a trailer"},
        {changed("0:2 1:0", "0:2 1:1"), "damaged: its bytes do not match its trailer's checksum"},
        {changed("0\t4\t0:2 1:0\n", ""), "damaged: it holds 4 lines before its trailer, which counts 5"},
        {result_bytes({"2\t9\t0:0 1:1", "0\t4\t0:1 1:0"}, {}, tsv_trailer()),
         "damaged: line 2 is out of the order of the queries"},
        {result_bytes({"x\t4\t0:1 1:0"}, {}, tsv_trailer()), "damaged: line 1 is not a result record"},
        {result_bytes(kRecords, {"{\"query\":0}"}, tsv_trailer()), "damaged: line 4 is not a stats line"},
        {changed("record_bytes=", "record_bytes=1"),
         "damaged: its records are not the 1" + std::to_string(whole.find("{\"query\":0")) + " bytes its trailer says"},
    };
    for (const Case& c : cases) {
        omvik::ShardResult result;
        EXPECT_EQ(checked(dir, c.bytes, result), c.problem) << c.bytes;
    }
}

TEST(ShardResultFile, HoldsOneTotalPerQueryInTotalMode) {
    TempDir dir;
    omvik::ShardResultTrailer trailer = tsv_trailer();
    trailer.mode = ResultMode::total;
    omvik::ShardResult result;
    EXPECT_EQ(checked(dir, result_bytes({"0\t5", "1\t0"}, {}, trailer), result), "");
    // A query may have several match records but one total, so a second line for query 0 is out of
    // order here. A count of 0, as in the case above, is accepted.
    EXPECT_EQ(checked(dir, result_bytes({"0\t5", "0\t1"}, {}, trailer), result),
              "damaged: line 2 is out of the order of the queries");
    // Three fields do not make a total, and this is reported with the same message.
    EXPECT_EQ(checked(dir, result_bytes({"0\t4\t2"}, {}, trailer), result),
              "damaged: line 1 is out of the order of the queries");
}

TEST(RecordFields, GiveTheQueryOfEveryKindOfRecord) {
    struct Case {
        std::string line;
        OutputFormat format;
        bool record;
        uint64_t query;
    };
    // A TSV record needs a tab after its query number, which has to be unsigned and fit in 64
    // bits; in JSON the query has to be the first key. Colons in a name after the tab do no harm.
    const Case cases[] = {
        {"12\t4\t0:1 1:0", OutputFormat::tsv, true, 12},
        {"3\tname:with:colons", OutputFormat::tsv, true, 3},
        {"0\t7", OutputFormat::tsv, true, 0},
        {R"({"query":41,"query_name":"q","graph":4,"graph_name":"g","mapping":[1,0]})", OutputFormat::jsonl, true, 41},
        {"12", OutputFormat::tsv, false, 0},
        {"-1\t4", OutputFormat::tsv, false, 0},
        {"99999999999999999999999\t4", OutputFormat::tsv, false, 0},
        {R"({"query_name":"q","query":4})", OutputFormat::jsonl, false, 0},
        {"4\t9", OutputFormat::jsonl, false, 0},
    };
    for (const Case& c : cases) {
        uint64_t query = 0;
        EXPECT_EQ(omvik::record_query(c.line, c.format, query), c.record) << c.line;
        if (c.record) {
            EXPECT_EQ(query, c.query) << c.line;
        }
    }
}

TEST(RecordFields, PutANewCountInATotalRecord) {
    struct Case {
        std::string line;
        OutputFormat format;
        uint64_t count;
        std::string with_seven;
    };
    const Case cases[] = {
        {"4\t12", OutputFormat::tsv, 12, "4\t7"},
        // A name may hold what the count's key looks like; the count is the last field.
        {R"({"query":4,"query_name":"a\",\"count\":9,","count":0})", OutputFormat::jsonl, 0,
         R"({"query":4,"query_name":"a\",\"count\":9,","count":7})"},
    };
    for (const Case& c : cases) {
        // head is a view and owns no bytes, so the line it was cut from has to outlive the call of
        // total_record.
        std::string_view head;
        uint64_t count = 99;
        ASSERT_TRUE(omvik::split_total(c.line, c.format, head, count)) << c.line;
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(omvik::total_record(head, c.format, 7), c.with_seven);
    }
    std::string_view head;
    uint64_t count = 0;
    EXPECT_FALSE(omvik::split_total(R"({"query":4,"count":3)", OutputFormat::jsonl, head, count));
    EXPECT_FALSE(omvik::split_total("4\t", OutputFormat::tsv, head, count));
}

TEST(StatsLines, AreSummedToTheMicrosecondAndWrittenAsTheQueryWritesThem) {
    omvik::QueryStats sum, other;
    ASSERT_TRUE(omvik::parse_stats_line(kStats[0], sum));
    ASSERT_TRUE(omvik::parse_stats_line(kStats[1], other));
    EXPECT_EQ(omvik::stats_line(sum), kStats[0] + "\n");
    // Adding keeps the query number of sum, 0, though other is of query 2. Counts and times add
    // up: 3 + 1 candidates give 4, and 0.000300 + 0.000040 verify seconds give 0.000340.
    sum.add(other);
    EXPECT_EQ(omvik::stats_line(sum),
              R"({"query":0,"candidates":4,"graphs":2,"matches":3,"load_seconds":0.000200,"filter_seconds":0.000030,"verify_seconds":0.000340})"
              "\n");
    // One form is accepted: closed by its brace, with six decimals in each time and the keys in
    // the order stats_line writes them.
    const std::string refused[] = {
        kStats[0].substr(0, kStats[0].size() - 1),
        R"({"query":0,"candidates":3,"graphs":1,"matches":2,"load_seconds":0.0001,"filter_seconds":0.000020,"verify_seconds":0.000300})",
        R"({"candidates":3,"query":0,"graphs":1,"matches":2,"load_seconds":0.000100,"filter_seconds":0.000020,"verify_seconds":0.000300})",
    };
    for (const std::string& line : refused) {
        omvik::QueryStats stats;
        EXPECT_FALSE(omvik::parse_stats_line(line, stats)) << line;
    }
}

}  // namespace
