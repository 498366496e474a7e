#pragma once
// Depth-limited walk over the simple paths that start at one node, reported
// to a listener as well-nested start/discover/finish callbacks.

#include <set>

#include "paths/counting_listeners.h"
#include "paths/node_marks.h"
#include "reader/mstl_graph.h"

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
        bool next_neigh(NodeMarks& visited);
    };

    MstlGPathListener* listener;

    explicit MstlGraphVisitor(MstlGPathListener* path_listener) : listener(path_listener) {}
    // A visitor on the all-paths listener may count identical walks at once.
    explicit MstlGraphVisitor(MstlGAllPathListener* path_listener)
        : listener(path_listener), counting_listener_(path_listener) {}

    // Walks every path of at most `depth` nodes from `start`, a node of `graph`.
    void run(MstlGraph& graph, MstlGNode& start, unsigned long& depth);
    // Runs the walk from every node of `graph` in ascending node number.
    void run_all(MstlGraph& graph, unsigned long depth);

private:
    MstlGAllPathListener* counting_listener_ = nullptr;
};
