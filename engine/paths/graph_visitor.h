#pragma once
// Depth-limited walk over the simple paths that start at one node, reported
// to a listener as well-nested start/discover/finish callbacks.

#include <set>

#include "engine/paths/counting_listeners.h"
#include "engine/paths/node_marks.h"
#include "engine/reader/mstl_graph.h"

class MstlGraphVisitor {
public:
    struct stack_item {
        MstlGNode* node;
        MstlGNode::NeighbourSet::const_iterator neigh;  // in out_neigh, later in in_neigh
        bool on_out = true;
        bool at_start = true;

        explicit stack_item(MstlGNode* n) : node(n), neigh(n->out_neigh.begin()) {}
        // Moves to the next neighbour not on the current path: out-neighbours
        // first, then in-neighbours, each in ascending number.
        bool next_neigh(omvik::NodeMarks& visited);
    };

    MstlGPathListener* listener;

    explicit MstlGraphVisitor(MstlGPathListener* path_listener) : listener(path_listener) {}

    // Walks every path of at most `depth` nodes from `start`, a node of `graph`.
    void run(MstlGraph& graph, MstlGNode& start, unsigned long& depth);
    // Runs the walk from every node of `graph` in ascending node number. An
    // all-paths listener on a graph of the counter's shape gets the same
    // counts from SimplePathCounter, which walks each path once.
    void run_all(MstlGraph& graph, unsigned long depth);
    // The same, always walking literally: the reference the counter agrees with.
    void run_all_literally(MstlGraph& graph, unsigned long depth);
};
