#pragma once
// Counts the walks of the depth-limited visitor without repeating them.
//
// When every node's number is its id and its in- and out-neighbours are the
// same set (every graph read from a database whose edges name declared
// nodes), the visitor offers each neighbour twice, once from each set, and
// the two sub-walks are identical. A simple path of k edges is then walked
// 2^k times; this counter walks it once and reports it as 2^k walks.

#include <cstdint>

#include "engine/paths/counting_listeners.h"
#include "engine/reader/dense_graph.h"
#include "engine/reader/mstl_graph.h"

namespace omvik {

class SimplePathCounter {
public:
    // Whether the graph has the shape that makes the shortcut exact: the
    // property omvik::DenseGraph::symmetric_with_ids records while it builds.
    static bool applies_to(const MstlGraph& graph);

    // Counts over its own dense view of `graph`.
    explicit SimplePathCounter(MstlGraph& graph);
    // Counts over `graph`, which must outlive the counter and have
    // symmetric_with_ids(); nothing is copied.
    explicit SimplePathCounter(const omvik::DenseGraph& graph) : graph_(graph) {}

    SimplePathCounter(const SimplePathCounter&) = delete;
    SimplePathCounter& operator=(const SimplePathCounter&) = delete;

    // Gives `listener` the same counts as the visitor run from every node in
    // ascending number with the same depth limit.
    void run_all(MstlGAllPathListener& listener, unsigned long depth);

private:
    omvik::DenseGraph own_;  // empty when counting over a caller's view
    const omvik::DenseGraph& graph_;
};

}  // namespace omvik
