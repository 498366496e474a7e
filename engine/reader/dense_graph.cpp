#include "engine/reader/dense_graph.h"

#include <algorithm>

namespace omvik {

void DenseGraph::assign(MstlGraph& graph, Parts parts) {
    const bool with_in = parts == Parts::all;
    const std::size_t n = graph.nodes.size();
    nodes_.resize(n);
    numbers_.resize(n);
    std::size_t most_neighbours = 0;
    std::size_t rank = 0;
    for (auto& [number, node] : graph.nodes) {
        nodes_[rank] = &node;
        numbers_[rank] = number;
        ++rank;
        most_neighbours += node.out_neigh.size() + (with_in ? node.in_neigh.size() : 0);
    }
    // Every neighbour is a node, as insertEdge creates both ends: its index
    // is its rank among the numbers, the number itself when they are 0..n-1.
    const bool numbers_are_indices = graph.numbered_densely();
    auto index_of = [&](int number) {
        if (numbers_are_indices) return static_cast<uint32_t>(number);
        return static_cast<uint32_t>(std::lower_bound(numbers_.begin(), numbers_.end(), number) - numbers_.begin());
    };
    first_.resize(n + 1);
    out_end_.resize(n);
    // Sized for the most the runs can hold, then cut to what they hold.
    neighbours_.resize(most_neighbours);
    uint32_t* const start = neighbours_.data();
    uint32_t* end = start;
    symmetric_with_ids_ = true;
    for (std::size_t i = 0; i < n; ++i) {
        const MstlGNode& node = *nodes_[i];
        uint32_t* const run = end;
        first_[i] = static_cast<uint32_t>(run - start);
        for (int number : node.out_neigh) *end++ = index_of(number);
        uint32_t* const out_end = end;
        out_end_[i] = static_cast<uint32_t>(out_end - start);
        // Ranks keep the order of the numbers, so the out-part is ascending
        // too: one merge against it keeps the in-neighbours that are not
        // out-neighbours. When there are none and the sizes agree, the sets
        // are equal.
        if (!with_in) continue;
        const uint32_t* out = run;
        for (int number : node.in_neigh) {
            const uint32_t in = index_of(number);
            while (out != out_end && *out < in) ++out;
            if (out == out_end || *out != in) *end++ = in;
        }
        symmetric_with_ids_ = symmetric_with_ids_ && node.id == numbers_[i] && end == out_end &&
                              node.in_neigh.size() == node.out_neigh.size();
    }
    first_[n] = static_cast<uint32_t>(end - start);
    neighbours_.resize(static_cast<std::size_t>(end - start));
}

}  // namespace omvik
