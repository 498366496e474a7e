// The conversions omvik makes itself: what they write, what they say of a
// bad record, and a file that cannot be read to its end.

#include <gtest/gtest.h>

#include <string>

#include "omvik/convert/graph_file_conversion.h"
#include "tests/support/test_support.h"

namespace {

using omvik::BadRecordRule;
using omvik::GraphFormat;
using omvik::StringTarget;
using testing_support::TempDir;

// What one conversion left behind, copied out of the temporary folder, the string target and the
// captured stderr, so that tests can compare it after those are gone.
struct Outcome {
    bool converted = false;
    std::string written;
    std::string said;  // standard error
    omvik::ConversionCounts counts;
};

// Runs one conversion from a real file into a string. The name matters as well as the bytes, since
// messages quote it; the format is given outright and not told from the name.
Outcome convert(const std::string& name, const std::string& bytes, GraphFormat from, GraphFormat to,
                BadRecordRule rule = BadRecordRule::skip) {
    TempDir dir;
    const std::string path = dir.file(name);
    testing_support::write_file(path, bytes);
    Outcome outcome;
    StringTarget target;
    testing::internal::CaptureStderr();
    {
        // The buffer lives only in this block: it is destroyed before target.bytes is read and
        // before the capture ends, so bytes or messages that come out only at its end are still
        // counted.
        omvik::OutputBuffer out(target);
        outcome.converted = omvik::convert_graph_file({path, from, to, rule}, out, omvik::Reporter(), outcome.counts);
    }
    outcome.said = testing::internal::GetCapturedStderr();
    // Messages name the file as given: only its name is compared.
    for (std::size_t at; (at = outcome.said.find(dir.path().string() + "/")) != std::string::npos;)
        outcome.said.erase(at, dir.path().string().size() + 1);
    outcome.written = target.bytes;
    return outcome;
}

TEST(GraphFileConversion, WritesTextAsGspanEachEdgeOnceFromItsLowerEnd) {
    // In g0 the edge 2 1 is turned to 1 2, and 1 0 is 0 1 again, so three edges become two. The
    // self-loop 0 0 of g1 stays.
    const Outcome outcome = convert("db.txt", "#g0 3 C C O 3 0 1 2 1 1 0\n#g1\n1 Na\n1 0 0\n#g2 2 #x 100% 0\n",
                                    GraphFormat::text, GraphFormat::gspan);
    EXPECT_TRUE(outcome.converted);
    EXPECT_EQ(
        outcome.written,
        "t # g0\nv 0 C\nv 1 C\nv 2 O\ne 0 1\ne 1 2\nt # g1\nv 0 Na\ne 0 0\nt # g2\nv 0 #x\nv 1 100%\nt # -1\n");
    EXPECT_EQ(outcome.said, "");
    EXPECT_EQ(outcome.counts.graphs, 3u);
}

TEST(GraphFileConversion, SaysATextGraphWithANodeOnlyAnEdgeNames) {
    const std::string db = "#a 1 C 0\n#b\n2 C C\n1 0 5\n#c 1 N 0\n";
    const Outcome skipped = convert("db.txt", db, GraphFormat::text, GraphFormat::gspan);
    EXPECT_TRUE(skipped.converted);
    EXPECT_EQ(skipped.written, "t # a\nv 0 C\nt # c\nv 0 N\nt # -1\n");
    EXPECT_EQ(
        skipped.said,
        "omvik: db.txt: record 2 'b' (line 2): an edge names node 5, which is not declared: a node without a label "
        "cannot be written; skipped\n");
    EXPECT_EQ(skipped.counts.skipped, 1u);
    const Outcome failed = convert("db.txt", db, GraphFormat::text, GraphFormat::gspan, BadRecordRule::fail);
    EXPECT_FALSE(failed.converted);
    EXPECT_EQ(
        failed.said,
        "omvik: db.txt: record 2 'b' (line 2): an edge names node 5, which is not declared: a node without a label "
        "cannot be written; nothing was written (--strict)\n");
}

TEST(GraphFileConversion, RefusesATextDatabaseThatDoesNotReadToItsEnd) {
    // The rule here is skip, yet the file is refused: without a '#' header there is no next record
    // to go on from. This message counts graphs from 0, so "graph 1" is the second, while the
    // "record 2" of a skipped record counts from 1.
    const Outcome outcome = convert("db.txt", "#a 1 C 0\nxx\n", GraphFormat::text, GraphFormat::gspan);
    EXPECT_FALSE(outcome.converted);
    EXPECT_EQ(outcome.said,
              "omvik: db.txt: graph 1 (line 2) does not begin with a '#' header: found 'xx'; nothing was written\n");
}

TEST(GraphFileConversion, WritesGspanAsTextSkippingBadRecords) {
    // Record 3 is bad too, having no node, but only record 2 is reported: this rule stops at the
    // first bad record.
    const Outcome outcome = convert("set.gspan", "t # 1\nv 0 C\nv 1 O\ne 0 1 2\nt # 2\nv 0 C\ne 0 3 1\nt # 3\n",
                                    GraphFormat::gspan, GraphFormat::text, BadRecordRule::fail_queries);
    EXPECT_FALSE(outcome.converted);
    EXPECT_EQ(
        outcome.said,
        "omvik: set.gspan: record 2 '2' (line 7): an 'e' line names node 3, which no 'v' line before it declares; "
        "no query is answered\n");
    // The same bytes under skip report both bad records. Record 2 is placed at its faulty 'e'
    // line, 7, but record 3 has no faulty line to show and is placed at its 't' line, 8.
    const Outcome skipped = convert("set.gspan", "t # 1\nv 0 C\nv 1 O\ne 0 1 2\nt # 2\nv 0 C\ne 0 3 1\nt # 3\n",
                                    GraphFormat::gspan, GraphFormat::text);
    EXPECT_TRUE(skipped.converted);
    EXPECT_EQ(skipped.written, "#1\n2\nC O\n1\n0 1:2\n");
    EXPECT_EQ(
        skipped.said,
        "omvik: set.gspan: record 2 '2' (line 7): an 'e' line names node 3, which no 'v' line before it declares; "
        "skipped\n"
        "omvik: set.gspan: record 3 '3' (line 8): has no node (no 'v' line); skipped\n");
    EXPECT_EQ(skipped.counts.graphs, 1u);
    EXPECT_EQ(skipped.counts.skipped, 2u);
}

TEST(GraphFileConversion, RefusesAFileThatIsNotGspan) {
    // A wrong first line condemns the whole file, not one record, so skip does not apply.
    const Outcome outcome = convert("set.gspan", "#g 1 C 0\n", GraphFormat::gspan, GraphFormat::text);
    EXPECT_FALSE(outcome.converted);
    EXPECT_EQ(outcome.said,
              "omvik: set.gspan: not a gspan file: line 1: expected a first line 't # <id>', found '#g'; nothing was "
              "written\n");
}

TEST(GraphFileConversion, CopiesATextDatabaseAsItIs) {
    // The double space and the zeros of "0009" would not survive being parsed and written anew.
    // The edge to node 9, which is not declared, passes as well, though it makes a bad record on
    // the way to gspan.
    const std::string db = "#a 1 C 0 #b 2 12x  Q 1 0 0009\n";
    const Outcome outcome = convert("db.txt", db, GraphFormat::text, GraphFormat::text);
    EXPECT_TRUE(outcome.converted);
    EXPECT_EQ(outcome.written, db);
    EXPECT_TRUE(outcome.counts.copied);
    EXPECT_EQ(outcome.counts.bytes, db.size());
}

}  // namespace
