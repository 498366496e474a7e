#pragma once
// Counts the walks of the depth-limited visitor without repeating them.
//
// When every node's number is its id and its in- and out-neighbours are the
// same set (every graph read from a database whose edges name declared
// nodes), the visitor offers each neighbour twice, once from each set, and
// the two sub-walks are identical. A simple path of k edges is then walked
// 2^k times; this counter walks it once and reports it as 2^k walks.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "paths/counting_listeners.h"
#include "reader/mstl_graph.h"

class SimplePathCounter {
public:
    // Whether the graph has the shape that makes the shortcut exact.
    static bool applies_to(const MstlGraph& graph);

    explicit SimplePathCounter(MstlGraph& graph);

    // Gives `listener` the same counts as the visitor run from every node in
    // ascending number with the same depth limit.
    void run_all(MstlGAllPathListener& listener, unsigned long depth);

private:
    std::vector<MstlGNode*> nodes_;     // dense index -> node, ascending number
    std::vector<uint32_t> first_edge_;  // dense index -> start of its neighbours in edges_
    std::vector<uint32_t> edges_;       // neighbours as dense indices, ascending
};
