/*
 * Builds a graph's sorted neighbour arrays either from nodes and edges collected one by one or
 * from a finished MstlGraph. For collected input, begin clears what was gathered, the adds gather
 * anew, and settle numbers the nodes, lays out and sorts the runs, then finds each label's slot by
 * searching them. Settle rewrites the gathered edges as dense indices, so it runs once for each
 * begin.
 */
#include "engine/reader/compact_graph.h"

#include <algorithm>

namespace omvik {

// The output arrays keep the former graph until settle refills them.
void CompactGraph::begin(int32_t number) {
    graph_no = number;
    listed_.clear();
    edges_.clear();
    labelled_.clear();
}

namespace {

// Sorts a short run in place, as neighbour runs mostly are; long ones go to
// std::sort.
void sort_run(uint32_t* first, uint32_t* last) {
    // An empty run may be two null pointers, which first + 1 must not step past.
    if (last - first < 2) return;
    if (last - first > 16) {
        std::sort(first, last);
        return;
    }
    for (uint32_t* i = first + 1; i < last; ++i) {
        const uint32_t value = *i;
        uint32_t* j = i;
        for (; j != first && j[-1] > value; --j) *j = j[-1];
        *j = value;
    }
}

}  // namespace

void CompactGraph::settle() {
    // Nodes: the listed ones, numbered from 0, and those an edge names
    // beyond them, in ascending number.
    const int listed = static_cast<int>(listed_.size());
    const auto declared = [listed](int number) { return number >= 0 && number < listed; };
    numbers.clear();
    for (const auto& [a, b] : edges_)
        for (int end : {a, b})
            if (!declared(end)) numbers.push_back(end);
    // How many numbers are negative; they sort ahead of the listed nodes, so listed node k has
    // dense index below + k.
    std::size_t below = 0;
    if (numbers.empty()) {
        numbers.resize(listed_.size());
        for (int i = 0; i < listed; ++i) numbers[static_cast<std::size_t>(i)] = i;
        labels = listed_;
    } else {
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        below = static_cast<std::size_t>(std::lower_bound(numbers.begin(), numbers.end(), 0) - numbers.begin());
        // The gathered numbers all lie outside the listed range, so the listed block fits in whole
        // at the place of 0. With three listed nodes and edge ends -2 and 9, the numbers become
        // -2, 0, 1, 2, 9, below is 1, and the first and last labels stay -1.
        numbers.insert(numbers.begin() + static_cast<std::ptrdiff_t>(below), static_cast<std::size_t>(listed), 0);
        for (int i = 0; i < listed; ++i) numbers[below + static_cast<std::size_t>(i)] = i;
        labels.assign(numbers.size(), -1);
        std::copy(listed_.begin(), listed_.end(), labels.begin() + static_cast<std::ptrdiff_t>(below));
    }
    looped.assign(numbers.size(), 0);
    const auto dense = [&](int number) {
        if (declared(number)) return static_cast<uint32_t>(below + static_cast<std::size_t>(number));
        return static_cast<uint32_t>(std::lower_bound(numbers.begin(), numbers.end(), number) - numbers.begin());
    };

    // Every edge both ways, as the console's graph stores it; a loop is a
    // mark, not a neighbour; a repeated edge counts once.
    const std::size_t n = numbers.size();
    // Each degree is counted one slot up, so that the running sum turns counts into run starts:
    // degrees 2, 1, 1 give 0, 2, 1, 1 and then 0, 2, 3, 4.
    first.assign(n + 1, 0);
    for (auto& [a, b] : edges_) {
        const uint32_t da = dense(a), db = dense(b);
        // The dense ends replace the written numbers, which spares the filling pass a second
        // lookup and lets it tell a loop by a == b.
        a = static_cast<int>(da);
        b = static_cast<int>(db);
        if (da == db) {
            looped[da] = 1;
            continue;
        }
        ++first[da + 1];
        ++first[db + 1];
    }
    for (std::size_t i = 0; i < n; ++i) first[i + 1] += first[i];
    adjacent.resize(first[n]);
    // A separate write position for each run, so that filling leaves the starts in `first`
    // untouched.
    fill_.assign(first.begin(), first.end() - 1);
    for (const auto& [a, b] : edges_) {
        if (a == b) continue;
        adjacent[fill_[static_cast<std::size_t>(a)]++] = static_cast<uint32_t>(b);
        adjacent[fill_[static_cast<std::size_t>(b)]++] = static_cast<uint32_t>(a);
    }
    // Each run sorted and made unique, closing the gaps repeats leave.
    uint32_t kept = 0;
    uint32_t* const data = adjacent.data();
    for (std::size_t i = 0; i < n; ++i) {
        uint32_t* run_first = data + first[i];
        uint32_t* run_last = data + first[i + 1];
        sort_run(run_first, run_last);
        run_last = std::unique(run_first, run_last);
        // This run's bounds were read above and the next start is still unchanged, so the slot can
        // be overwritten. Runs only move left, as kept never passes run_first: runs {1, 1} and {0,
        // 0} starting at 0 and 2 become {1} and {0} starting at 0 and 1.
        first[i] = kept;
        kept = static_cast<uint32_t>((data + kept == run_first ? run_last : std::copy(run_first, run_last, data + kept)) - data);
    }
    first[n] = kept;
    adjacent.resize(kept);

    edge_label.clear();
    loop_label.clear();
    if (labelled_.empty()) return;
    edge_label.assign(adjacent.size(), kNoEdgeLabel);
    // Sized for every node even when no loop has a label, because has_edge_labels() goes by this
    // array.
    loop_label.assign(n, kNoEdgeLabel);
    // The slot is found by binary search, so the runs must be in their final order, and the pair
    // must have been added as an edge.
    const auto label_entry = [&](uint32_t from, uint32_t to, int32_t label) {
        const uint32_t* run = adjacent.data() + first[from];
        const uint32_t* last = adjacent.data() + first[from + 1];
        const uint32_t* at = std::lower_bound(run, last, to);
        edge_label[static_cast<std::size_t>(at - adjacent.data())] = label;
    };
    // These ends are still numbers as written, unlike those in edges_. When a pair is labelled
    // twice, the later label stays.
    for (const LabelledEdge& edge : labelled_) {
        const uint32_t da = dense(edge.a), db = dense(edge.b);
        if (da == db) {
            loop_label[da] = edge.label;
            continue;
        }
        label_entry(da, db, edge.label);
        label_entry(db, da, edge.label);
    }
}

// Takes two passes, since a neighbour's dense index is its position in the complete list of
// numbers. Neighbours come from out_neigh alone, and the label arrays are left empty.
void compact_graph_of(const MstlGraph& graph, CompactGraph& compact) {
    compact.graph_no = graph.graph_no;
    compact.numbers.clear();
    compact.labels.clear();
    compact.looped.clear();
    for (const auto& [number, node] : graph.nodes) {
        compact.numbers.push_back(number);
        compact.labels.push_back(node.label);
        compact.looped.push_back(node.out_neigh.count(number) != 0);
    }
    // Each node then appends the end of its run, which is the next one's start; a graph without
    // nodes keeps the single 0.
    compact.first.assign(1, 0);
    compact.adjacent.clear();
    compact.edge_label.clear();
    compact.loop_label.clear();
    for (const auto& [number, node] : graph.nodes) {
        // Ascending numbers give ascending dense indices.
        for (int other : node.out_neigh)
            if (other != number)
                compact.adjacent.push_back(static_cast<uint32_t>(
                    std::lower_bound(compact.numbers.begin(), compact.numbers.end(), other) - compact.numbers.begin()));
        compact.first.push_back(static_cast<uint32_t>(compact.adjacent.size()));
    }
}

}  // namespace omvik
