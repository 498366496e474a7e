/*
 * Drives a listener through simple paths up to a depth limit, with an explicit stack in place of
 * recursion. A node is marked only while it is on the stack, so other paths can use it once the
 * walk backs out.
 */
#include "engine/paths/graph_visitor.h"

#include <vector>

#include "engine/paths/simple_path_counter.h"
#include "engine/reader/dense_graph.h"

bool MstlGraphVisitor::stack_item::next_neigh(omvik::NodeMarks& visited) {
    if (on_out) {
        if (at_start)
            at_start = false;
        else
            ++neigh;
        while (neigh != node->out_neigh.end() && visited.get(*neigh)) ++neigh;
        if (neigh != node->out_neigh.end()) return true;
        // A neighbour in both sets is offered a second time from here, so its whole sub-walk
        // repeats.
        neigh = node->in_neigh.begin();
        on_out = false;
        at_start = true;
    }
    if (at_start)
        at_start = false;
    else
        ++neigh;
    while (neigh != node->in_neigh.end() && visited.get(*neigh)) ++neigh;
    return neigh != node->in_neigh.end();
}

void MstlGraphVisitor::run(MstlGraph& graph, MstlGNode& start, unsigned long& depth) {
    std::vector<stack_item> stack;
    omvik::NodeMarks visited(graph.nodes.size());
    listener->start_vertex(start);
    visited.set(start.id, true);
    stack.emplace_back(&start);
    int level = 1;
    while (!stack.empty()) {
        stack_item& top = stack.back();
        // Level is the number of nodes on the path: at depth 3 a third node is pushed at level 2
        // and none at level 3. Depth 0 acts as 1, since the start is reported anyway.
        if (static_cast<unsigned long long>(level) + 1 <= depth && top.next_neigh(visited)) {
            MstlGNode& next = graph.nodes.find(*top.neigh)->second;
            listener->discover_vertex(next);
            visited.set(next.id, true);
            // emplace_back may move the items, so top must not be used after it.
            stack.emplace_back(&next);
            ++level;
        } else {
            MstlGNode& done = *top.node;
            listener->finish_vertex(done);
            visited.set(done.id, false);
            stack.pop_back();
            --level;
        }
    }
}

void MstlGraphVisitor::run_all(MstlGraph& graph, unsigned long depth) {
    if (auto* counting = dynamic_cast<MstlGAllPathListener*>(listener)) {
        // A view per graph: when the walk runs out of memory, unwinding
        // frees it too, which leaves the build room to report the failure.
        const omvik::DenseGraph dense(graph);
        if (dense.symmetric_with_ids()) {
            omvik::SimplePathCounter(dense).run_all(*counting, depth);
            return;
        }
    }
    run_all_literally(graph, depth);
}

void MstlGraphVisitor::run_all_literally(MstlGraph& graph, unsigned long depth) {
    for (auto& entry : graph.nodes) run(graph, entry.second, depth);
}
