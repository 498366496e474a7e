#include "consoles/nodesets/nodeset_visitor.h"

#include <algorithm>

namespace nodesets {

void MstlGraphVisitor::load(MstlGraph& graph) {
    graph_.assign(graph);
    visited_.assign(graph_.size(), 0);
    traversal_ = 0;
}

bool MstlGraphVisitor::next_neigh(stack_item& item) const {
    // Locals, so that the scan position is not stored at every step.
    const uint32_t* at = item.neigh;
    const uint32_t* end = graph_.neighbours(item.node).end();
    const uint32_t* visited = visited_.data();
    const uint32_t stamp = traversal_;
    while (at < end && visited[*at] == stamp) ++at;
    // The scan stays on the neighbour it returns; that one is marked by the
    // time it is asked again.
    item.neigh = at;
    return at < end;
}

template <class Listener>
void MstlGraphVisitor::traverse(Listener& to, uint32_t start, unsigned long depth) {
    if (++traversal_ == 0) {  // the stamps wrapped: forget every old mark
        std::fill(visited_.begin(), visited_.end(), 0);
        traversal_ = 1;
    }
    // A path holds each node at most once and at most `depth` nodes.
    const std::size_t most = std::max<std::size_t>(1, std::min<unsigned long long>(depth, graph_.size()));
    if (stack_.size() < most) stack_.resize(most);
    stack_item* const path = stack_.data();
    to.start_vertex(graph_.node(start));
    visited_[start] = traversal_;
    path[0] = {start, graph_.neighbours(start).begin()};
    std::size_t top = 0;  // the index of the path's last node
    for (;;) {
        if (static_cast<unsigned long long>(top) + 2 <= depth && next_neigh(path[top])) {
            const uint32_t next = *path[top].neigh;
            to.discover_vertex(graph_.node(next));
            visited_[next] = traversal_;
            path[++top] = {next, graph_.neighbours(next).begin()};
        } else {
            to.finish_vertex(graph_.node(path[top].node));
            if (top == 0) return;
            --top;
        }
    }
}

void MstlGraphVisitor::run(MstlGraph& graph, MstlGNode& start, unsigned long& depth) {
    load(graph);
    // The node's id is -1 for a node made only by an edge: find it by address.
    uint32_t position = 0;
    while (position < graph_.size() && &graph_.node(position) != &start) ++position;
    traverse(*listener, position, depth);
}

void MstlGraphVisitor::run_all(MstlGraph& graph, unsigned long depth) {
    load(graph);
    // The build's own listener is called directly; any other through its interface.
    if (auto* counting = dynamic_cast<MstlGAllPathListener*>(listener)) {
        for (uint32_t start = 0; start < graph_.size(); ++start) traverse(*counting, start, depth);
    } else {
        for (uint32_t start = 0; start < graph_.size(); ++start) traverse(*listener, start, depth);
    }
}

}  // namespace nodesets
