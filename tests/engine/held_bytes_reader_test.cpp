// A reader handed the bytes of some graphs, as a query reads its candidates:
// it reads those graphs as a reader of the whole file does, and nothing more.

#include <gtest/gtest.h>

#include <sstream>

#include "engine/reader/graph_reader.h"

namespace {

const std::string kDatabase = "#a 1 Na 0\n#b 2 C O 1 0 1\n#c 1 Cl 0\n#d 2 N S 1 1 0\n";
const std::vector<uint64_t> kOffsets = {0, 10, 25, 35};

// The bytes of graphs `first` to `last`, as the offsets place them.
std::string_view graphs_bytes(std::size_t first, std::size_t last) {
    const uint64_t end = last + 1 < kOffsets.size() ? kOffsets[last + 1] : kDatabase.size();
    return std::string_view(kDatabase).substr(kOffsets[first], end - kOffsets[first]);
}

TEST(HeldBytesReader, ReadsTheGraphsHeldAndStopsCleanlyAfterThem) {
    std::istringstream unused;
    LabelMap labels;
    GraphReader_gff reader(labels, unused);
    reader.keep_names(true);
    MstlGraph graph(0);
    // The same reader, moved from one stretch of graphs to another, skipping
    // inside a stretch by the offsets.
    reader.read_held(graphs_bytes(1, 3), 1);
    reader.know_offsets(&kOffsets, kOffsets[1]);
    ASSERT_TRUE(reader.gotoGraph(3));
    ASSERT_TRUE(reader.readGraph(&graph));
    EXPECT_EQ(reader.graph_name(), "d");
    EXPECT_EQ(graph.nodes.size(), 2u);
    EXPECT_FALSE(reader.readGraph(&graph));
    EXPECT_TRUE(reader.ended_cleanly());

    reader.read_held(graphs_bytes(1, 1), 1);
    reader.know_offsets(&kOffsets, kOffsets[1]);
    MstlGraph second(0);
    ASSERT_TRUE(reader.readGraph(&second));
    EXPECT_EQ(reader.graph_name(), "b");
    EXPECT_EQ(reader.header_offset(), 0u);
    // As at the end of a file: the next graph is reached, but not read.
    EXPECT_TRUE(reader.gotoGraph(2));
    EXPECT_FALSE(reader.readGraph(&second));
    EXPECT_TRUE(reader.ended_cleanly());
}

TEST(HeldBytesReader, TellsAGraphCutShortOrAFailedRead) {
    std::istringstream failed;
    LabelMap labels;
    GraphReader_gff reader(labels, failed);
    reader.keep_names(true);
    // Bytes that end inside graph 1, as when the file shrank since its offsets were found.
    reader.read_held(graphs_bytes(1, 1).substr(0, 9), 1);
    MstlGraph graph(0);
    EXPECT_FALSE(reader.readGraph(&graph));
    EXPECT_EQ(reader.last_stop(), omvik::ReadStop::data_ended);
    EXPECT_FALSE(reader.ended_cleanly());
    // A stopped reader handed new bytes reads again.
    reader.read_held(graphs_bytes(0, 0), 0);
    MstlGraph first(0);
    ASSERT_TRUE(reader.readGraph(&first));
    EXPECT_EQ(reader.graph_name(), "a");
    // A failed read leaves no bytes and a bad stream: not a clean end.
    failed.setstate(std::ios_base::badbit);
    reader.read_held({}, 2);
    EXPECT_FALSE(reader.readGraph(&graph));
    EXPECT_FALSE(reader.ended_cleanly());
}

}  // namespace
