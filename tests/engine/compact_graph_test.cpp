// A graph read straight into arrays is the console's graph of the same text.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/reader/compact_graph.h"
#include "engine/reader/graph_reader.h"
#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

// The neighbours of the node at index i are adjacent[first[i]] up to, but not including,
// adjacent[first[i + 1]]. In "a path", first is {0, 1, 3, 4}, so node 1 has entries 1 and 2 of
// adjacent: 0 and 2.
struct Arrays {
    std::vector<int> numbers, labels;
    // A loop is marked here and leaves no entry in adjacent.
    std::vector<uint8_t> looped;
    // first has one entry more than there are nodes. adjacent holds indices, not node numbers:
    // with numbers {-3, 0, 1, 7}, node 7 appears as 3.
    std::vector<uint32_t> first, adjacent;
    bool operator==(const Arrays& other) const {
        return numbers == other.numbers && labels == other.labels && looped == other.looped && first == other.first &&
               adjacent == other.adjacent;
    }
};

// The order must follow the members of Arrays, as this is aggregate initialisation.
Arrays arrays_of(const omvik::CompactGraph& graph) {
    return {graph.numbers, graph.labels, graph.looped, graph.first, graph.adjacent};
}

}  // namespace

TEST(CompactGraph, HoldsWhatTheConsolesGraphHolds) {
    const struct {
        const char* name;
        const char* text;
        Arrays expected;  // labels are ids in order of appearance: C 0, O 1, N 2
    } cases[] = {
        {"a path", "#p 3 C O N 2 0 1 1 2", {{0, 1, 2}, {0, 1, 2}, {0, 0, 0}, {0, 1, 3, 4}, {1, 0, 2, 1}}},
        {"repeated edges, both ways", "#r 2 C O 3 0 1 1 0 0 1", {{0, 1}, {0, 1}, {0, 0}, {0, 1, 2}, {1, 0}}},
        {"a loop is a mark", "#l 2 C O 2 1 1 0 1", {{0, 1}, {0, 1}, {0, 1}, {0, 1, 2}, {1, 0}}},
        {"edges creating nodes on both sides", "#u 2 C O 2 -3 0 1 7",
         {{-3, 0, 1, 7}, {-1, 0, 1, -1}, {0, 0, 0, 0}, {0, 1, 2, 3, 4}, {1, 0, 3, 2}}},
        {"a negative node count lists one label", "#n -2 C 1 0 4", {{0, 4}, {0, -1}, {0, 0}, {0, 1, 2}, {1, 0}}},
        {"no edges", "#e 2 C C 0", {{0, 1}, {0, 0}, {0, 0}, {0, 0, 0}, {}}},
        {"a node the edges leave alone", "#i 4 C O N C 2 0 3 3 0", {{0, 1, 2, 3}, {0, 1, 2, 0}, {0, 0, 0, 0}, {0, 1, 1, 1, 2}, {3, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_file(dir.file("db.txt"), std::string(c.text) + "\n#next 1 C 0\n");
        // Two streams over one file, so that each reader starts at the first graph.
        std::ifstream in(dir.file("db.txt")), again(dir.file("db.txt"));
        LabelMap labels, console_labels;
        // Ids go out in order of first request, so asking in this order fixes C 0, O 1, N 2 even
        // for a text that lacks some of them.
        labels.getLabel("C"), labels.getLabel("O"), labels.getLabel("N");
        console_labels.getLabel("C"), console_labels.getLabel("O"), console_labels.getLabel("N");
        GraphReader_gff reader(labels, in), console_reader(console_labels, again);
        omvik::CompactGraph read, converted;
        ASSERT_TRUE(reader.readGraph(read));
        // Counts graphs from 0 in reading order; the name after '#' plays no part.
        EXPECT_EQ(read.graph_no, 0);
        EXPECT_TRUE(arrays_of(read) == c.expected);
        MstlGraph graph(0);
        ASSERT_TRUE(console_reader.readGraph(&graph));
        omvik::compact_graph_of(graph, converted);
        EXPECT_TRUE(arrays_of(converted) == c.expected);
        // The next graph reuses the arrays.
        ASSERT_TRUE(reader.readGraph(read));
        EXPECT_EQ(read.graph_no, 1);
        // One node without edges: anything left from the larger graph before it would make these
        // arrays longer.
        EXPECT_TRUE(arrays_of(read) == (Arrays{{0}, {0}, {0}, {0, 0}, {}}));
    }
}
