// How a conversion's bad records are said: held while no record gave a
// graph, one line for a file whose first thousand are all bad, and never
// more than a bounded amount held.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/bad_record_lines.h"

namespace {

using omvik::BadRecordLines;
using omvik::BadRecordRule;
using omvik::GraphFormat;

struct Said {
    std::vector<std::string> lines;
    BadRecordLines reporter(GraphFormat format, BadRecordRule rule) {
        return BadRecordLines(format, rule, [this](const std::string& line) { lines.push_back(line); });
    }
};

TEST(BadRecordLines, HoldsTheLinesUntilARecordGivesAGraph) {
    Said said;
    BadRecordLines lines = said.reporter(GraphFormat::smiles, BadRecordRule::skip);
    for (int i = 0; i < 999; ++i) ASSERT_TRUE(lines.bad("record " + std::to_string(i)));
    EXPECT_TRUE(said.lines.empty());
    lines.graph();
    ASSERT_EQ(said.lines.size(), 999u);
    EXPECT_EQ(said.lines.front(), "record 0; skipped");
    // After a graph, every bad record is said at once, and none stops the file.
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(lines.bad("later"));
    EXPECT_EQ(said.lines.size(), 1999u);
}

TEST(BadRecordLines, GivesUpAFileWhoseFirstThousandRecordsAreAllBadInOneLine) {
    struct Case {
        GraphFormat format;
        const char* noun;
    };
    for (const Case& c : {Case{GraphFormat::smiles, "SMILES"}, Case{GraphFormat::sdf, "an SD file"},
                          Case{GraphFormat::gspan, "gspan"}, Case{GraphFormat::text, "a text database"}}) {
        Said said;
        BadRecordLines lines = said.reporter(c.format, BadRecordRule::skip);
        for (int i = 0; i < 999; ++i) ASSERT_TRUE(lines.bad("bad"));
        EXPECT_FALSE(lines.bad("bad"));
        EXPECT_EQ(said.lines, std::vector<std::string>{std::string("does not read as ") + c.noun +
                                                       ": the first 1,000 records are all bad; nothing was written"});
    }
}

TEST(BadRecordLines, SaysTheFirstBadRecordAtOnceUnderAFailingRule) {
    for (BadRecordRule rule : {BadRecordRule::fail, BadRecordRule::fail_queries}) {
        Said said;
        EXPECT_FALSE(said.reporter(GraphFormat::smiles, rule).bad("record 1"));
        EXPECT_EQ(said.lines, std::vector<std::string>{std::string("record 1") + omvik::consequence(rule)});
    }
}

TEST(BadRecordLines, SaysTheHeldLinesRatherThanHoldMoreThanItsBound) {
    Said said;
    BadRecordLines lines = said.reporter(GraphFormat::smiles, BadRecordRule::skip);
    const std::string huge(BadRecordLines::kMaxHeldBytes / 2, 'x');
    EXPECT_TRUE(lines.bad(huge));
    EXPECT_TRUE(said.lines.empty());
    EXPECT_TRUE(lines.bad(huge));
    EXPECT_EQ(said.lines.size(), 2u);
    // Still counted: the thousandth bad record before any graph stops the file.
    for (int i = 2; i < 999; ++i) ASSERT_TRUE(lines.bad("bad"));
    EXPECT_FALSE(lines.bad("bad"));
}

}  // namespace
