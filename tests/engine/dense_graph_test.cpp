// The dense view of a console graph that the path counter, the node-set
// traversal and the bridge to the matching library walk.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/reader/dense_graph.h"
#include "engine/reader/mstl_graph.h"

namespace {

using omvik::DenseGraph;

struct Shape {
    const char* name;
    std::vector<int> declared;  // node numbers, declared first; label = number
    std::vector<std::pair<int, int>> edges;
    bool both_ways;               // each edge stored in both directions, as the reader does
    std::vector<int> redeclared;  // declared again after the edges, which empties their sets
    const char* view;             // "number[out-part|rest]" per dense index
    bool symmetric_with_ids;
};

MstlGraph build(const Shape& shape) {
    MstlGraph graph(0);
    for (int number : shape.declared) graph.insertNode(number, number);
    for (auto [a, b] : shape.edges) {
        graph.insertEdge(a, b);
        if (shape.both_ways) graph.insertEdge(b, a);
    }
    for (int number : shape.redeclared) graph.insertNode(number, number);
    return graph;
}

std::string describe(const DenseGraph& dense) {
    std::string out;
    for (uint32_t i = 0; i < dense.size(); ++i) {
        const DenseGraph::Run all = dense.neighbours(i);
        const DenseGraph::Run out_part = dense.out_neighbours(i);
        out += (i ? " " : "") + std::to_string(dense.number(i)) + "[";
        for (const uint32_t* at = all.begin(); at != all.end(); ++at) {
            if (at == out_part.end()) out += "|";
            else if (at != all.begin()) out += " ";
            out += std::to_string(*at);
        }
        if (out_part.end() == all.end()) out += "|";
        out += "]";
    }
    return out;
}

const Shape shapes[] = {
    {"Empty", {}, {}, true, {}, "", true},
    {"DeclaredNodesOnly", {0, 1, 2}, {{0, 1}, {1, 2}}, true, {}, "0[1|] 1[0 2|] 2[1|]", true},
    // -3 and 5 exist only as edge ends: the indices are ranks, not numbers.
    {"EdgeEndsBelowAndBeyondTheList", {0, 1}, {{0, -3}, {1, 5}, {0, 1}}, true, {}, "-3[1|] 0[0 2|] 1[1 3|] 5[2|]", false},
    // Numbers 0..2 are dense, but node 1 has id -1.
    {"EdgeEndInsideTheList", {0, 2}, {{0, 1}}, true, {}, "0[1|] 1[0|] 2[|]", false},
    {"SelfLoop", {0, 1}, {{0, 0}, {0, 1}}, true, {}, "0[0 1|] 1[0|]", true},
    // Node 1: out {2, 3}, in {0, 3}; only 0 joins the run after the out-part.
    {"InAndOutDiffer", {0, 1, 2, 3}, {{0, 1}, {1, 2}, {1, 3}, {3, 1}}, false, {}, "0[1|] 1[2 3|0] 2[|1] 3[1|]", false},
    // Node 0 keeps out {1} with an empty in-set: no in-neighbour is missing
    // from the out-part, yet the sets differ.
    {"InSetSmallerThanOutSet", {0, 1}, {{0, 1}}, false, {1}, "0[1|] 1[|]", false},
};

TEST(DenseGraph, ListsNodesByRankWithOutThenOtherInNeighbours) {
    DenseGraph reused;
    MstlGraph large = build(shapes[2]);
    reused.assign(large);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        MstlGraph graph = build(shape);
        const DenseGraph fresh(graph);
        EXPECT_EQ(describe(fresh), shape.view);
        EXPECT_EQ(fresh.symmetric_with_ids(), shape.symmetric_with_ids);
        for (uint32_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(&fresh.node(i), &graph.nodes.at(fresh.number(i)));
        // A view assigned over an earlier, larger graph holds nothing of it.
        reused.assign(graph);
        EXPECT_EQ(describe(reused), shape.view);
        EXPECT_EQ(reused.symmetric_with_ids(), shape.symmetric_with_ids);
        // Out-parts only: each run is its out-part, the same as in the whole view.
        DenseGraph out_only;
        out_only.assign(graph, DenseGraph::Parts::out_only);
        ASSERT_EQ(out_only.size(), fresh.size());
        for (uint32_t i = 0; i < fresh.size(); ++i) {
            const DenseGraph::Run expected = fresh.out_neighbours(i);
            const DenseGraph::Run got = out_only.out_neighbours(i);
            EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.end()), std::vector<uint32_t>(expected.begin(), expected.end()));
            EXPECT_EQ(out_only.neighbours(i).size(), got.size());
        }
    }
}

}  // namespace
