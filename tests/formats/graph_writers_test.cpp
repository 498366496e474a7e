// The text and gspan writers: exact bytes, and the graph neither can hold.

#include <gtest/gtest.h>

#include <string>

#include "formats/graph_writer.h"
#include "formats/gspan_writer.h"
#include "formats/text_database_writer.h"

namespace {

using omvik::GraphRecord;
using omvik::StringTarget;

// Ethanol with a self-loop on O, its edges as given (the writers keep their
// order; gspan puts the lower end first).
const GraphRecord kEthanol{"ethanol", {"C", "C", "O"}, {{0, 1}, {2, 1}, {2, 2}}, {}};
// The same with labelled edges, one left without.
const GraphRecord kLabelledEthanol{"ethanol", {"C", "C", "O"}, {{0, 1}, {2, 1}, {2, 2}}, {"-", "", "a%20b"}};

TEST(TextDatabaseWriter, WritesOneItemALine) {
    std::string out;
    // The edge 2 1 keeps its direction here: this function neither turns nor sorts edges.
    // GraphWriter does that before writing.
    ASSERT_TRUE(omvik::append_text_graph(out, kEthanol));
    EXPECT_EQ(out, "#ethanol\n3\nC C O\n3\n0 1\n2 1\n2 2\n");
}

TEST(TextDatabaseWriter, WritesAGraphWithoutEdgesAndAnEmptyName) {
    std::string out;
    // The name may be empty, leaving a bare '#', and the edge count is written even when it is 0.
    ASSERT_TRUE(omvik::append_text_graph(out, {"", {"Na"}, {}, {}}));
    EXPECT_EQ(out, "#\n1\nNa\n0\n");
}

TEST(GspanWriter, WritesLowerEndFirstAndAnEdgesLabelIfItHasOne) {
    std::string out;
    // The 9 is the graph's position, which appears in the output only when the name is empty. The
    // closing "t # -1" comes from a call of its own, so the second half of this test has none.
    ASSERT_TRUE(omvik::append_gspan_graph(out, kEthanol, 9));
    omvik::append_gspan_end(out);
    EXPECT_EQ(out, "t # ethanol\nv 0 C\nv 1 C\nv 2 O\ne 0 1\ne 1 2\ne 2 2\nt # -1\n");
    out.clear();
    ASSERT_TRUE(omvik::append_gspan_graph(out, kLabelledEthanol, 9));
    // "-" is a label like others; only an empty string means that the edge has none, as for 1 2.
    EXPECT_EQ(out, "t # ethanol\nv 0 C\nv 1 C\nv 2 O\ne 0 1 -\ne 1 2\ne 2 2 a%20b\n");
}

TEST(TextDatabaseWriter, WritesAnEdgesLabelAfterItsSecondNumber) {
    std::string out;
    ASSERT_TRUE(omvik::append_text_graph(out, kLabelledEthanol));
    EXPECT_EQ(out, "#ethanol\n3\nC C O\n3\n0 1:-\n2 1\n2 2:a%20b\n");
}

TEST(GspanWriter, NamesAGraphWithoutNameByItsPosition) {
    std::string out;
    ASSERT_TRUE(omvik::append_gspan_graph(out, {"", {"Na"}, {}, {}}, 7));
    EXPECT_EQ(out, "t # 7\nv 0 Na\n");
}

TEST(GraphWriters, RefuseAGraphWithoutNodes) {
    const GraphRecord empty{"nothing", {}, {}, {}};
    // Text already in the string shows that a refused graph appends nothing, not even its header,
    // so a caller has nothing to take back.
    std::string out = "kept";
    EXPECT_FALSE(omvik::append_text_graph(out, empty));
    EXPECT_FALSE(omvik::append_gspan_graph(out, empty, 0));
    EXPECT_EQ(out, "kept");
}

TEST(GraphWriter, SortsEdgesTakingTheirLabelsAlong) {
    StringTarget target;
    {
        omvik::OutputBuffer out(target);
        omvik::GraphWriter writer(omvik::GraphFormat::text, out);
        // The edge 1 0 comes last with the label "-". It is turned to 0 1 and sorted to the front
        // as "0 1:-"; a label left at its old index would give that edge "x".
        const GraphRecord shuffled{"g", {"C", "C", "O"}, {{2, 2}, {2, 1}, {1, 0}}, {"x", "", "-"}};
        EXPECT_TRUE(writer.write(shuffled));
    }
    EXPECT_EQ(target.bytes, "#g\n3\nC C O\n3\n0 1:-\n1 2\n2 2:x\n");
}

TEST(GraphWriter, NumbersPositionsByGraphsWrittenAndEndsGspanFiles) {
    StringTarget target;
    {
        omvik::OutputBuffer out(target);
        omvik::GraphWriter writer(omvik::GraphFormat::gspan, out);
        EXPECT_TRUE(writer.write({"", {"A"}, {}, {}}));
        // A refused graph uses up no position: A is 0 and B is 1, not 2, and graphs() counts only
        // these two.
        EXPECT_FALSE(writer.write({"", {}, {}, {}}));
        EXPECT_TRUE(writer.write({"", {"B"}, {}, {}}));
        writer.finish();
        EXPECT_EQ(writer.graphs(), 2u);
    }
    EXPECT_EQ(target.bytes, "t # 0\nv 0 A\nt # 1\nv 0 B\nt # -1\n");
}

TEST(GraphWriter, EndsTextFilesWithNothing) {
    StringTarget target;
    {
        omvik::OutputBuffer out(target);
        omvik::GraphWriter writer(omvik::GraphFormat::text, out);
        EXPECT_TRUE(writer.write({"a", {"A"}, {}, {}}));
        // The text format has no end line, so finish() adds nothing and may be called for either
        // format.
        writer.finish();
    }
    EXPECT_EQ(target.bytes, "#a\n1\nA\n0\n");
}

}  // namespace
