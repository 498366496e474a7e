#include "engine/paths/simple_path_counter.h"

#include <algorithm>
#include <vector>

namespace omvik {

bool SimplePathCounter::applies_to(const MstlGraph& graph) {
    for (const auto& [number, node] : graph.nodes)
        if (node.id != number || node.out_neigh != node.in_neigh) return false;
    return true;
}

SimplePathCounter::SimplePathCounter(MstlGraph& graph) : own_(graph), graph_(own_) {}

void SimplePathCounter::run_all(MstlGAllPathListener& listener, unsigned long depth) {
    struct Step {
        uint32_t node;
        const uint32_t* next;  // the next out-neighbour to offer
        const uint32_t* end;   // the end of the out-neighbours
        uint64_t walks;        // identical walks this path stands for (wraps like a sum of ones)
    };
    const omvik::DenseGraph& graph = graph_;
    // A path holds each node at most once and at most `depth` nodes.
    std::vector<Step> path(std::max<std::size_t>(1, std::min<unsigned long long>(depth, graph.size())));
    std::vector<char> on_path(graph.size(), 0);
    for (uint32_t start = 0; start < graph.size(); ++start) {
        listener.start_vertex(graph.node(start));
        on_path[start] = 1;
        const omvik::DenseGraph::Run first = graph.out_neighbours(start);
        path[0] = {start, first.begin(), first.end(), 1};
        std::size_t top = 0;  // the index of the path's last node
        for (;;) {
            Step& last = path[top];
            if (static_cast<unsigned long long>(top) + 2 <= depth) {
                const uint32_t* at = last.next;
                while (at < last.end && on_path[*at]) ++at;
                if (at < last.end) {
                    last.next = at + 1;
                    const uint32_t next = *at;
                    const uint64_t walks = last.walks * 2;
                    listener.discover_vertex(graph.node(next), walks);
                    on_path[next] = 1;
                    const omvik::DenseGraph::Run run = graph.out_neighbours(next);
                    path[++top] = {next, run.begin(), run.end(), walks};
                    continue;
                }
            }
            listener.finish_vertex(graph.node(last.node));
            on_path[last.node] = 0;
            if (top == 0) break;
            --top;
        }
    }
}

}  // namespace omvik
