#include "nodeset_visitor.h"

#include <algorithm>

namespace nodesets {

void MstlGraphVisitor::load(MstlGraph& graph) {
    nodes_.clear();
    numbers_.clear();
    for (auto& [number, node] : graph.nodes) {
        nodes_.push_back(&node);
        numbers_.push_back(number);
    }
    // Every neighbour number is a key of the graph, as insertEdge creates both ends.
    const bool numbers_are_positions = graph.numbered_densely();
    auto position = [&](int number) {
        if (numbers_are_positions) return static_cast<uint32_t>(number);
        return static_cast<uint32_t>(std::lower_bound(numbers_.begin(), numbers_.end(), number) - numbers_.begin());
    };
    first_neigh_.clear();
    neighbours_.clear();
    for (MstlGNode* node : nodes_) {
        first_neigh_.push_back(static_cast<uint32_t>(neighbours_.size()));
        for (int number : node->out_neigh) neighbours_.push_back(position(number));
        // An in-neighbour that is also an out-neighbour is always reached by
        // the time the scan gets to it, so only the others are kept. In a
        // graph read from a file the two sets are equal and none is kept.
        auto out = node->out_neigh.begin();
        for (int number : node->in_neigh) {
            while (out != node->out_neigh.end() && *out < number) ++out;
            if (out == node->out_neigh.end() || *out != number) neighbours_.push_back(position(number));
        }
    }
    first_neigh_.push_back(static_cast<uint32_t>(neighbours_.size()));
    visited_.assign(nodes_.size(), 0);
    traversal_ = 0;
}

bool MstlGraphVisitor::next_neigh(stack_item& item) const {
    const uint32_t end = first_neigh_[item.node + 1];
    // The scan stays on the neighbour it returns; that one is marked by the
    // time it is asked again.
    while (item.neigh < end && visited_[neighbours_[item.neigh]] == traversal_) ++item.neigh;
    return item.neigh < end;
}

template <class Listener>
void MstlGraphVisitor::traverse(Listener& to, uint32_t start, unsigned long depth) {
    if (++traversal_ == 0) {  // the stamps wrapped: forget every old mark
        std::fill(visited_.begin(), visited_.end(), 0);
        traversal_ = 1;
    }
    to.start_vertex(*nodes_[start]);
    visited_[start] = traversal_;
    stack_.clear();
    stack_.push_back({start, first_neigh_[start]});
    while (!stack_.empty()) {
        stack_item& top = stack_.back();
        if (static_cast<unsigned long long>(stack_.size()) + 1 <= depth && next_neigh(top)) {
            const uint32_t next = neighbours_[top.neigh];
            to.discover_vertex(*nodes_[next]);
            visited_[next] = traversal_;
            stack_.push_back({next, first_neigh_[next]});
        } else {
            to.finish_vertex(*nodes_[top.node]);
            stack_.pop_back();
        }
    }
}

void MstlGraphVisitor::run(MstlGraph& graph, MstlGNode& start, unsigned long& depth) {
    load(graph);
    // The node's id is -1 for a node made only by an edge: find it by address.
    const auto position = std::find(nodes_.begin(), nodes_.end(), &start);
    traverse(*listener, static_cast<uint32_t>(position - nodes_.begin()), depth);
}

void MstlGraphVisitor::run_all(MstlGraph& graph, unsigned long depth) {
    load(graph);
    // The build's own listener is called directly; any other through its interface.
    if (auto* counting = dynamic_cast<MstlGAllPathListener*>(listener)) {
        for (uint32_t start = 0; start < nodes_.size(); ++start) traverse(*counting, start, depth);
    } else {
        for (uint32_t start = 0; start < nodes_.size(); ++start) traverse(*listener, start, depth);
    }
}

}  // namespace nodesets
