/*
 * Pins the byte layout that BinaryGraphLoader reads and writes, and how loading ends on damaged
 * data. The layout is a node count, then for each node its edge count and its targets, as two-byte
 * words with the low byte first. Loaded graphs are walked through the GraphFeed interface and
 * compared as edge lists, built graphs are compared as written bytes, and damaged streams run as
 * death tests that match exit code and message.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binary_graph_loader.h"
#include "test_graphs.h"

namespace {

// Building from a range keeps zero bytes; a plain literal converted to std::string would end at
// the first one.
std::string bytes(std::initializer_list<unsigned char> values) {
    return std::string(values.begin(), values.end());
}

// Edges of a loader as "from->to" in delivery order, checking that every
// attribute is null.
std::vector<std::string> edges_of(GraphFeed& feed) {
    std::vector<std::string> result;
    for (int n = 0; n < feed.NodeCount(); n++) {
        node_id node = static_cast<node_id>(n);
        EXPECT_EQ(feed.GetNodeAttr(node), nullptr);
        for (int i = 0; i < feed.OutEdgeCount(node); i++) {
            int sentinel;
            // Starts as a non-null address, so the check below fails if GetOutEdge leaves attr
            // unwritten.
            void* attr = &sentinel;
            node_id to = feed.GetOutEdge(node, i, &attr);
            EXPECT_EQ(attr, nullptr);
            result.push_back(std::to_string(n) + "->" + std::to_string(to));
        }
    }
    return result;
}

std::string written(ARGraph_impl& g) {
    std::ostringstream out;
    BinaryGraphLoader::write(out, g);
    return out.str();
}

// Three nodes, 0->1, 0->2, 2->0.
const std::string three_nodes =
    bytes({3, 0, 2, 0, 1, 0, 2, 0, 0, 0, 1, 0, 0, 0});

TEST(BinaryGraphLoader, WritesCountsAndTargetsAsLittleEndianWords) {
    int attrs[3];
    auto g = make_graph(3, {{0, 1}, {0, 2}, {2, 0}}, {}, {&attrs[0], &attrs[1], &attrs[2]});
    EXPECT_EQ(written(*g), three_nodes);

    // Numbers above 255 show the byte order: 300 is 0x012C and is written 2C 01, 299 is 0x012B and
    // is written 2B 01.
    auto wide = make_graph(300, {{0, 299}});
    EXPECT_EQ(written(*wide).substr(0, 6), bytes({0x2C, 0x01, 1, 0, 0x2B, 0x01}));
}

TEST(BinaryGraphLoader, LoadsTheGraphWithNullAttributesAndStopsRightAfterIt) {
    std::istringstream in(three_nodes + "rest");
    BinaryGraphLoader loader(in);
    EXPECT_EQ(edges_of(loader), (std::vector<std::string>{"0->1", "0->2", "2->0"}));
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "rest");
}

TEST(BinaryGraphLoader, EmptyGraphIsTwoZeroBytes) {
    std::istringstream in(bytes({0, 0, 9}));
    BinaryGraphLoader loader(in);
    EXPECT_EQ(loader.NodeCount(), 0);
    EXPECT_EQ(in.get(), 9);
    auto g = make_graph(0, {});
    EXPECT_EQ(written(*g), bytes({0, 0}));
}

TEST(BinaryGraphLoader, TargetsInAnyOrderLoadSortedAndWriteAscending) {
    // Node 0 lists 2, then a self-loop, then 1.
    std::istringstream in(bytes({3, 0, 3, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    BinaryGraphLoader loader(in);
    EXPECT_EQ(edges_of(loader), (std::vector<std::string>{"0->0", "0->1", "0->2", "2->0"}));
    // edges_of has already walked this loader once; building a graph from it now requires that
    // reading doesn't use the feed up.
    ARGraph_impl g(&loader);
    EXPECT_EQ(written(g), bytes({3, 0, 3, 0, 0, 0, 1, 0, 2, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(BinaryGraphLoader, TwoGraphsInOneStreamLoadOneAfterTheOther) {
    auto first = make_graph(2, {{1, 0}});
    auto second = make_graph(3, {{0, 2}, {2, 2}});
    std::stringstream stream;
    BinaryGraphLoader::write(stream, *first);
    BinaryGraphLoader::write(stream, *second);
    // Construction reads the stream, so the order of these two declarations decides which graph
    // each loader gets.
    BinaryGraphLoader load_first(stream);
    BinaryGraphLoader load_second(stream);
    EXPECT_EQ(edges_of(load_first), std::vector<std::string>{"1->0"});
    EXPECT_EQ(edges_of(load_second), (std::vector<std::string>{"0->2", "2->2"}));
    EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
}

struct DamagedStreamCase {
    const char* name;
    std::string data;
    const char* message;
};

void PrintTo(const DamagedStreamCase& c, std::ostream* os) { *os << c.name; }

class DamagedStream : public ::testing::TestWithParam<DamagedStreamCase> {};

// Data cut to 12 bytes still holds node 2's edge count of 1, so a single target reads as 65535 and
// the range message is expected. Cut to 11, the count reads as 0xFF01, and the second 65535 is
// refused as a repeat before any range message.
TEST_P(DamagedStream, EndsTheProcessWithTheMessage) {
    std::istringstream in(GetParam().data);
    EXPECT_EXIT(BinaryGraphLoader loader(in), ::testing::ExitedWithCode(1),
                error_output(GetParam().message));
}

// Past the end every byte reads 0xFF: an edge count read there is at least
// 0xFF00 and its 0xFFFF targets repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStream,
    ::testing::Values(
        DamagedStreamCase{"ends_before_node_count", "", "Bad param 2 in ARGEdit::InsertEdge: 65535"},
        DamagedStreamCase{"ends_before_an_edge_count", three_nodes.substr(0, 10),
                          "Bad param 2 in ARGEdit::InsertEdge: 65535"},
        DamagedStreamCase{"ends_inside_an_edge_count", three_nodes.substr(0, 11),
                          "Bad param 2 in ARGEdit::InsertEdge: 65535"},
        DamagedStreamCase{"ends_inside_the_last_target_list", three_nodes.substr(0, 12),
                          "BinaryGraphLoader: edge 2 -> 65535 leads to no node of the 3 nodes"},
        DamagedStreamCase{"target_past_last_node", bytes({2, 0, 1, 0, 2, 0, 0, 0}),
                          "BinaryGraphLoader: edge 0 -> 2 leads to no node of the 2 nodes"},
        DamagedStreamCase{"repeated_target", bytes({2, 0, 2, 0, 1, 0, 1, 0, 0, 0}),
                          "Bad param 2 in ARGEdit::InsertEdge: 1"}),
    CaseName());

}  // namespace
