#pragma once
// An array view of a console graph, the form the path walks and the
// conversion for the matching library read. Node i is the node with the
// i-th smallest number; its neighbours are one run of dense indices in a
// shared array (CSR): the out-neighbours in ascending number, then the
// in-neighbours that are not also out-neighbours, in ascending number.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/reader/mstl_graph.h"

namespace omvik {

class DenseGraph {
public:
    // A run of neighbours as dense indices.
    struct Run {
        const uint32_t* first;
        const uint32_t* last;

        const uint32_t* begin() const { return first; }
        const uint32_t* end() const { return last; }
        std::size_t size() const { return static_cast<std::size_t>(last - first); }
        uint32_t operator[](std::size_t i) const { return first[i]; }
    };

    DenseGraph() = default;
    explicit DenseGraph(MstlGraph& graph) { assign(graph); }

    // What a view holds: every run whole, or only the out-neighbours (then
    // neighbours() is the out-part and symmetric_with_ids() says nothing),
    // which is all a reader of out-lists needs and half the work.
    enum class Parts { all, out_only };

    // Rebuilds the view over `graph` in the storage of the previous one,
    // which allocates only to grow past the largest graph seen. The view
    // points at the nodes of `graph` and is valid while they live unchanged.
    void assign(MstlGraph& graph, Parts parts = Parts::all);

    uint32_t size() const { return static_cast<uint32_t>(nodes_.size()); }
    MstlGNode& node(uint32_t i) const { return *nodes_[i]; }
    int number(uint32_t i) const { return numbers_[i]; }

    Run out_neighbours(uint32_t i) const { return {neighbours_.data() + first_[i], neighbours_.data() + out_end_[i]}; }
    // The out-neighbours, then the in-neighbours that are not out-neighbours.
    Run neighbours(uint32_t i) const { return {neighbours_.data() + first_[i], neighbours_.data() + first_[i + 1]}; }

    // Whether every node's id is its number and its in- and out-neighbours
    // are the same set, as in every graph read from a database whose edges
    // name declared nodes. Each neighbour run then holds out-neighbours only.
    bool symmetric_with_ids() const { return symmetric_with_ids_; }

private:
    std::vector<MstlGNode*> nodes_;
    std::vector<int> numbers_;
    // Node i's run is neighbours_[first_[i]] up to neighbours_[first_[i + 1]],
    // its out-neighbours ending at out_end_[i].
    std::vector<uint32_t> first_;
    std::vector<uint32_t> out_end_;
    std::vector<uint32_t> neighbours_;
    bool symmetric_with_ids_ = true;
};

}  // namespace omvik
