#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "rank_vertices.h"
#include "test_graphs.h"

namespace {

std::vector<int> rank_of(int n, const EdgeList& edges) {
    auto g = make_graph(n, edges);
    std::unique_ptr<node_id[]> order(RankVerticesByFrequency(g.get()));
    return std::vector<int>(order.get(), order.get() + n);
}

struct RankCase {
    const char* name;
    int nodes;
    EdgeList edges;
    std::vector<int> expected;
};

void PrintTo(const RankCase& c, std::ostream* os) { *os << c.name; }

class RankVertices : public ::testing::TestWithParam<RankCase> {};

TEST_P(RankVertices, OrdersByRarestDegreePairThenLowestTotalDegreeIsolatedLast) {
    EXPECT_EQ(rank_of(GetParam().nodes, GetParam().edges), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RankVertices,
    ::testing::Values(
        // Degree pairs (3,3), (1,1) three times, (2,2): the two unique pairs
        // first, the lower total degree of them first.
        RankCase{"worked_example", 5, both_ways({{0, 1}, {0, 2}, {0, 3}, {3, 4}}),
                 {3, 0, 1, 2, 4}},
        // All ties keep ascending node number.
        RankCase{"all_isolated", 4, {}, {0, 1, 2, 3}},
        // Node 0's pair (0,0) is the only unique one, yet it comes last.
        RankCase{"lone_isolated_node_last", 3, both_ways({{1, 2}}), {1, 2, 0}},
        // Ends and middles of a path each share their pair with one other
        // node; the ends have the lower total degree.
        RankCase{"equal_frequency_lower_total_first", 4, both_ways({{0, 1}, {1, 2}, {2, 3}}),
                 {0, 3, 1, 2}},
        // Nodes 0 (1 in, 2 out) and 1 (2 in, 1 out) tie on frequency and
        // total degree; the first pass put the lower out-degree first.
        RankCase{"second_pass_keeps_first_pass_order", 3, {{0, 1}, {0, 2}, {1, 0}, {2, 1}},
                 {2, 1, 0}}),
    CaseName());

TEST(RankVerticesByFrequency, ReturnsANonNullArrayForAGraphWithoutNodes) {
    auto g = make_graph(0, {});
    node_id* order = RankVerticesByFrequency(g.get());
    EXPECT_NE(order, nullptr);
    delete[] order;
}

}  // namespace
