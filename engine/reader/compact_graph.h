#pragma once
// A graph in arrays, the form the search reads: node i is the node with the
// i-th smallest number, with its label (-1 for a node only an edge
// created), whether it has a self-loop, and its other neighbours as one run
// of ascending dense indices (CSR). The reader fills one straight from the
// text; one of the console's graphs converts to the same arrays.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/reader/edge_labels.h"
#include "engine/reader/mstl_graph.h"

namespace omvik {

class CompactGraph {
public:
    int32_t graph_no = -1;
    std::vector<int> numbers;
    std::vector<int> labels;
    std::vector<uint8_t> looped;
    std::vector<uint32_t> first;  // size() + 1 entries
    std::vector<uint32_t> adjacent;
    // With any edge labelled: the label of each entry of `adjacent` and of
    // each node's loop (kNoEdgeLabel where none is written). Empty else.
    std::vector<int32_t> edge_label;
    std::vector<int32_t> loop_label;
    bool has_edge_labels() const { return !loop_label.empty(); }

    uint32_t size() const { return static_cast<uint32_t>(labels.size()); }
    // Neighbours other than itself.
    uint32_t degree(uint32_t i) const { return first[i + 1] - first[i]; }

    // As read: the listed nodes' labels (numbered 0, 1, ...), then each edge
    // as written, both ends any number. settle() turns them into the arrays.
    void begin(int32_t number);
    void add_node(int label) { listed_.push_back(label); }
    void add_edge(int a, int b) { edges_.emplace_back(a, b); }
    // The labels of edges added, by their node numbers (one per edge).
    void set_edge_labels(const std::vector<LabelledEdge>& edges) { labelled_ = edges; }
    void settle();

private:
    std::vector<int> listed_;
    std::vector<std::pair<int, int>> edges_;
    std::vector<LabelledEdge> labelled_;
    std::vector<uint32_t> fill_;
};

// The arrays of `graph`, as the reader would have filled them from its text.
void compact_graph_of(const MstlGraph& graph, CompactGraph& compact);

}  // namespace omvik
