#pragma once
// Depth-limited depth-first traversal from one start node that reaches every
// node at most once: a node stays marked once started or discovered, so the
// reported paths are those of one depth-first tree rooted at the start node.
// Reported to a listener as well-nested start/discover/finish callbacks.
//
// Neighbours are offered from the out-neighbours, then the in-neighbours,
// each in ascending node number, skipping the nodes already reached. Marks go
// by dense index, not by id, so a node created only by an edge (id -1) is
// marked like any other and no traversal can loop.

#include <cstdint>
#include <vector>

#include "consoles/nodesets/nodeset_listener.h"
#include "engine/reader/dense_graph.h"
#include "engine/reader/mstl_graph.h"

namespace nodesets {

class MstlGraphVisitor {
public:
    MstlGPathListener* listener;

    explicit MstlGraphVisitor(MstlGPathListener* path_listener) : listener(path_listener) {}

    // Traverses the paths of at most `depth` nodes from `start`, a node of `graph`.
    void run(MstlGraph& graph, MstlGNode& start, unsigned long& depth);
    // Runs the traversal from every node of `graph` in ascending node number.
    void run_all(MstlGraph& graph, unsigned long depth);

private:
    // One node of the current path and its scan position in its neighbour run.
    struct stack_item {
        uint32_t node;
        const uint32_t* neigh;
    };

    // Rebuilds the dense view and forgets every mark.
    void load(MstlGraph& graph);
    // `Listener` is the listener's own class when known, so that its
    // callbacks are direct calls.
    template <class Listener>
    void traverse(Listener& to, uint32_t start, unsigned long depth);
    // Moves `item` to its next neighbour not yet reached; false when none is left.
    bool next_neigh(stack_item& item) const;

    // Neighbour runs hold the out-neighbours, then only the in-neighbours
    // that are not out-neighbours: one that is is always reached by the
    // time the scan gets to it. In a graph read from a file there are none.
    omvik::DenseGraph graph_;
    // Node i is reached in the current traversal when visited_[i] == traversal_.
    std::vector<uint32_t> visited_;
    uint32_t traversal_ = 0;
    std::vector<stack_item> stack_;  // the current path, grown only for a longer one
};

}  // namespace nodesets
