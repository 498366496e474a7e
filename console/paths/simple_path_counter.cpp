/*
 * Flattens a graph into index arrays and walks each simple path once from every node, handing the
 * listener a weight in place of repeated walks. The result equals the visitor's only for graphs
 * that `applies_to` accepts, so that is asked first. The counter keeps pointers to the graph's
 * nodes, so the graph has to outlive it unchanged.
 */
#include "paths/simple_path_counter.h"

bool SimplePathCounter::applies_to(const MstlGraph& graph) {
    for (const auto& [number, node] : graph.nodes)
        if (node.id != number || node.out_neigh != node.in_neigh) return false;
    return true;
}

SimplePathCounter::SimplePathCounter(MstlGraph& graph) {
    nodes_.reserve(graph.nodes.size());
    // Numbers are the map's keys in ascending order; dense index = rank.
    std::vector<int> numbers;
    numbers.reserve(graph.nodes.size());
    for (auto& [number, node] : graph.nodes) {
        nodes_.push_back(&node);
        numbers.push_back(number);
    }
    const bool identity = graph.numbered_densely();
    first_edge_.reserve(nodes_.size() + 1);
    for (MstlGNode* node : nodes_) {
        first_edge_.push_back(static_cast<uint32_t>(edges_.size()));
        for (int neighbour : node->out_neigh) {
            // With numbers 2, 5 and 9, neighbour 5 becomes index 1. The search finds the right
            // rank only because every neighbour is itself a node.
            std::size_t dense = identity ? static_cast<std::size_t>(neighbour)
                                         : static_cast<std::size_t>(std::lower_bound(numbers.begin(), numbers.end(), neighbour) - numbers.begin());
            edges_.push_back(static_cast<uint32_t>(dense));
        }
    }
    // The closing entry lets the last node find the end of its range at index + 1 like the others.
    first_edge_.push_back(static_cast<uint32_t>(edges_.size()));
}

void SimplePathCounter::run_all(MstlGAllPathListener& listener, unsigned long depth) {
    struct Step {
        uint32_t node;
        uint32_t next_edge;
        uint64_t walks;  // identical walks this path stands for (wraps like a sum of ones)
    };
    std::vector<Step> stack;
    // A simple path has no more steps than the graph has nodes, so the stack never reallocates.
    stack.reserve(nodes_.size());
    std::vector<char> on_path(nodes_.size(), 0);
    for (uint32_t start = 0; start < nodes_.size(); ++start) {
        listener.start_vertex(*nodes_[start]);
        on_path[start] = 1;
        stack.push_back({start, first_edge_[start], 1});
        while (!stack.empty()) {
            Step& top = stack.back();
            // `depth` counts nodes, and the + 1 is the node about to be added. With depth 4, a
            // stack of four is only unwound.
            if (static_cast<unsigned long long>(stack.size()) + 1 <= depth) {
                const uint32_t end = first_edge_[top.node + 1];
                while (top.next_edge < end && on_path[edges_[top.next_edge]]) ++top.next_edge;
                if (top.next_edge < end) {
                    uint32_t next = edges_[top.next_edge++];
                    // Each edge doubles the weight: along 0-1-2 node 1 is reported with 2 walks
                    // and node 2 with 4.
                    uint64_t walks = top.walks * 2;
                    listener.discover_vertex(*nodes_[next], walks);
                    on_path[next] = 1;
                    stack.push_back({next, first_edge_[next], walks});
                    continue;
                }
            }
            listener.finish_vertex(*nodes_[top.node]);
            // Frees the node for other paths that reach it by another way.
            on_path[top.node] = 0;
            stack.pop_back();
        }
    }
}
