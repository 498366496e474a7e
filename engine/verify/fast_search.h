#pragma once
// An exact subgraph-monomorphism search over dense arrays that reports the
// same matches, in the same order, as the matching library's VF2 state on
// the console's graphs (every edge stored both ways, no repeated edge).
//
// The query's nodes are placed in an order fixed by the query alone: node 0
// first, then always the lowest-numbered unplaced node adjacent to a placed
// one or, when none is, the lowest-numbered unplaced node (numbers are dense
// indices). Each node's candidates are tried in ascending dense index, so the
// matches come in ascending lexicographic order of the targets of the nodes
// in that order, each label-preserving, injective, edge-preserving mapping
// once (non-induced: target edges between images need no query edge).
//
// A query self-loop is not an edge to preserve but a demand on the target:
// a looped query node only lands on a looped target node. Target self-loops
// are otherwise ignored. The library's own handling of query self-loops
// differs and is not reproduced.
//
// Edge labels, when the query is given some, are demands too: a labelled
// query edge (or loop) lands only on a target edge (or loop) with the same
// label id; an unlabelled one on any. Without labels the search is the one
// above, unchanged.
//
// A query node labelled by a set (engine/query/label_sets.h) lands on any
// target node whose label the set accepts; every other node on its own
// label alone.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/query/label_sets.h"
#include "engine/reader/compact_graph.h"
#include "engine/reader/edge_labels.h"
#include "engine/reader/mstl_graph.h"
#include "match.h"

namespace omvik {

class FastSearch {
public:
    // Prepares the search for `query`, whose edges carry `edge_labels` (by
    // node numbers; null or empty: none) and whose labels below every
    // dictionary id are sets of `label_sets` (null: none); keeps no
    // reference to any. Allocates.
    explicit FastSearch(const MstlGraph& query, const std::vector<LabelledEdge>* edge_labels = nullptr,
                        const LabelSets* label_sets = nullptr);

    // Hands every match of the query in `target` to `visit` as the matching
    // library's drivers do: pairs (c1[i], c2[i]), c1 ascending over all query
    // nodes 0..n-1, c2[i] the dense index of its target. The search stops when
    // `visit` returns true or `interrupt` (null: never), asked every few
    // thousand placed pairs, returns true. Returns the number of matches
    // reached, the stopping one included; an empty query matches once. The
    // target must have fewer than 65,535 nodes, as in the library. Allocates
    // only to grow past the largest target seen.
    int run(const CompactGraph& target, match_visitor visit, void* data, search_interrupt interrupt = nullptr,
            void* interrupt_data = nullptr);
    // The same over one of the console's graphs, through its arrays.
    int run(const MstlGraph& target, match_visitor visit, void* data, search_interrupt interrupt = nullptr,
            void* interrupt_data = nullptr);

    // The query's nodes (dense indices) in the order they are placed.
    const std::vector<uint32_t>& order() const { return order_; }

private:
    template <bool Labelled, bool Sets>
    int search(const CompactGraph& target, match_visitor visit, void* data, search_interrupt interrupt,
               void* interrupt_data);
    template <bool Sets>
    bool load_target(const CompactGraph& target);
    uint32_t slot_of(int label) const;
    uint64_t count_in_sets(uint64_t counts, int label) const;
    uint64_t neighbour_labels(uint32_t node);
    template <bool Sets>
    bool suits(uint32_t position, uint32_t node) const;
    template <bool Sets>
    bool fits(uint32_t position, uint32_t node);
    void open_level(uint32_t position);

    // The query's first eight labels, in the order of the positions: a
    // label's slot is its place here.
    static constexpr uint32_t counted_slots = 8;
    std::array<int, counted_slots> counted_labels_{};
    uint32_t counted_ = 0;
    // The sets the query's labels stand for, and whether a counted slot is one.
    LabelSets sets_;
    bool counted_sets_ = false;
    // The query, by position in the order.
    std::vector<uint32_t> order_;
    std::vector<int> label_;
    std::vector<uint32_t> degree_;  // neighbours other than itself
    std::vector<uint8_t> looped_;
    // The neighbours of each position counted by label, one byte per slot
    // of the first eight, in the form neighbour_labels() gives.
    std::vector<uint64_t> needs_;
    // Whether a target must show a node that suits the position, or another
    // position's check already implies one.
    std::vector<uint8_t> checked_;
    // Positions placed earlier and adjacent, for each position: a CSR run.
    std::vector<uint32_t> back_first_;
    std::vector<uint32_t> back_;
    // With edge labels: the label of each entry of back_'s edge and of each
    // position's loop (kNoEdgeLabel: any).
    bool labelled_ = false;
    std::vector<int32_t> back_label_;
    std::vector<int32_t> loop_label_;

    // The target of the run: labels, loops, and the sorted neighbours other
    // than itself as a CSR run per node.
    const CompactGraph* target_ = nullptr;
    CompactGraph converted_;  // of a console graph

    // Candidates of the positions with no earlier neighbour.
    std::vector<uint32_t> root_first_;
    std::vector<uint32_t> roots_;
    // Each node's neighbour_labels(), once asked for in the run numbered
    // run_, with the number of the run that last asked.
    std::vector<uint64_t> neighbour_labels_;
    std::vector<uint32_t> known_in_run_;
    uint32_t run_ = 0;

    // The search state, changed in place and undone on the way back.
    std::vector<uint8_t> used_;
    std::vector<uint32_t> image_;   // target of each placed position
    std::vector<uint32_t> anchor_;  // the earlier position whose neighbours are the candidates
    std::vector<int32_t> anchor_label_;  // the label asked of the edge to the anchor
    std::vector<const uint32_t*> next_;
    std::vector<const uint32_t*> last_;
    std::vector<node_id> c1_;
    std::vector<node_id> c2_;
};

}  // namespace omvik
