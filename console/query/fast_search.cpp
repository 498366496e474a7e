/*
 * Finds every placement of a query graph in a target by backtracking with an explicit level per
 * query node. The constructor fixes the placing order and what each position demands; `run` then
 * converts the target if needed, rejects hopeless ones in `load_target`, and moves up and down the
 * levels that `open_level` prepares. One object serves many targets in turn, but its levels and
 * images are members, so a visitor may not start another run on it.
 */
#include "query/fast_search.h"

#include <algorithm>
#include <cstddef>

namespace omvik {

namespace {

// How many placed pairs pass between two calls of the interrupt, as in the
// library's drivers.
constexpr int interrupt_interval = 4096;

// Marks a node not yet placed, and an anchor that does not exist.
constexpr uint32_t no_position = UINT32_MAX;

// Dense indices of a graph's node numbers: the position in ascending number,
// which is the number itself when the graph is numbered densely.
class DenseNumbering {
public:
    // `numbers` is the caller's buffer and has to outlive this object; it is refilled only when
    // the numbering has gaps.
    DenseNumbering(const MstlGraph& graph, std::vector<int>& numbers) : numbers_(numbers) {
        dense_ = graph.numbered_densely();
        numbers_.clear();
        if (!dense_)
            for (const auto& entry : graph.nodes) numbers_.push_back(entry.first);
    }

    uint32_t operator()(int number) const {
        if (dense_) return static_cast<uint32_t>(number);
        return static_cast<uint32_t>(std::lower_bound(numbers_.begin(), numbers_.end(), number) - numbers_.begin());
    }

private:
    std::vector<int>& numbers_;
    bool dense_;
};

template <class T>
T& at(std::vector<T>& v, uint32_t i) {
    return v[static_cast<std::size_t>(i)];
}
template <class T>
const T& at(const std::vector<T>& v, uint32_t i) {
    return v[static_cast<std::size_t>(i)];
}

}  // namespace

FastSearch::FastSearch(const MstlGraph& query) {
    std::vector<int> numbers;
    DenseNumbering dense(query, numbers);
    const uint32_t n = static_cast<uint32_t>(query.nodes.size());

    std::vector<std::vector<uint32_t>> adjacent(n);
    std::vector<int> labels;
    std::vector<uint8_t> loops(n, 0);
    uint32_t i = 0;
    for (const auto& entry : query.nodes) {
        labels.push_back(entry.second.label);
        // Only out-neighbours are read, so both ends have to list an edge. Listed only at the end
        // placed first, it would never be checked.
        for (int number : entry.second.out_neigh) {
            uint32_t other = dense(number);
            // Loops are kept apart, since a node is no earlier neighbour of itself and its loop
            // does not count in `degree_`.
            if (other == i)
                at(loops, i) = 1;
            else
                at(adjacent, i).push_back(other);
        }
        ++i;
    }

    // The placing order: a node adjacent to a placed one comes before any
    // other, the lowest-numbered first. Quadratic in the query, built once.
    std::vector<uint32_t> position(n, no_position);
    // Marks nodes next to a placed one. With edges 0-2 and 1-2 the order becomes 0, 2, 1, because
    // 2 is adjacent to 0 and 1 is not.
    std::vector<uint8_t> frontier(n, 0);
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t next = no_position;
        for (uint32_t q = 0; q < n && next == no_position; ++q)
            if (at(frontier, q) && at(position, q) == no_position) next = q;
        // Reached when no unplaced node touches the placed ones: at the start, and again for each
        // further component.
        for (uint32_t q = 0; q < n && next == no_position; ++q)
            if (at(position, q) == no_position) next = q;
        at(position, next) = k;
        order_.push_back(next);
        for (uint32_t other : at(adjacent, next)) at(frontier, other) = 1;
    }

    back_first_.push_back(0);
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t q = at(order_, k);
        label_.push_back(at(labels, q));
        degree_.push_back(static_cast<uint32_t>(at(adjacent, q).size()));
        looped_.push_back(at(loops, q));
        // Keeps only neighbours placed earlier, as positions; the later ones check the edge from
        // their side. For the order 0, 2, 1 above, `back_` is 0, 1 and `back_first_` is 0, 0, 1,
        // 2.
        for (uint32_t other : at(adjacent, q))
            if (at(position, other) < k) back_.push_back(at(position, other));
        back_first_.push_back(static_cast<uint32_t>(back_.size()));
    }

    image_.resize(n);
    anchor_.resize(n);
    next_.resize(n);
    last_.resize(n);
    c1_.resize(n);
    c2_.resize(n);
    // The query side of a match is the same for every result, so it is filled once.
    for (uint32_t q = 0; q < n; ++q) at(c1_, q) = static_cast<node_id>(q);
}

bool FastSearch::load_target(const CompactGraph& target) {
    target_ = &target;
    // Has to precede the calls of `fits` below, and clears the marks a run that stopped early left
    // behind.
    used_.assign(target.size(), 0);

    // Candidates for the positions that start a component, and for every
    // other position the proof that it has one: labels, loops and degrees
    // reject most targets here.
    const uint32_t n1 = static_cast<uint32_t>(order_.size());
    const uint32_t n2 = target.size();
    root_first_.assign(n1 + 1, 0);
    roots_.clear();
    for (uint32_t k = 0; k < n1; ++k) {
        bool root = at(back_first_, k) == at(back_first_, k + 1);
        at(root_first_, k) = static_cast<uint32_t>(roots_.size());
        bool any = false;
        // A root position collects all its candidates, while any other stops at the first node
        // that fits.
        for (uint32_t t = 0; t < n2 && (root || !any); ++t) {
            if (!fits(k, t)) continue;
            any = true;
            if (root) roots_.push_back(t);
        }
        // A position with no candidate rules out the whole target before any search.
        if (!any) return false;
    }
    at(root_first_, n1) = static_cast<uint32_t>(roots_.size());
    return true;
}

// Label, degree and loop of `node` suit position k, and it is free. The
// edges to earlier positions are the caller's.
inline bool FastSearch::fits(uint32_t position, uint32_t node) const {
    // The target may have more edges than the query asks for, so its degree only has to be large
    // enough. A loop is required where the query has one and tolerated where it has none.
    return at(target_->labels, node) == at(label_, position) && !at(used_, node) &&
           target_->degree(node) >= at(degree_, position) && (at(target_->looped, node) | !at(looped_, position)) != 0;
}

void FastSearch::open_level(uint32_t k) {
    uint32_t first = at(back_first_, k), end = at(back_first_, k + 1);
    // No earlier neighbour means the position starts a component and tries its precomputed roots.
    if (first == end) {
        at(anchor_, k) = no_position;
        at(next_, k) = roots_.data() + at(root_first_, k);
        at(last_, k) = roots_.data() + at(root_first_, k + 1);
        return;
    }
    // Any earlier neighbour's neighbours hold every candidate, in ascending
    // order; the one with fewest is the cheapest to walk.
    uint32_t best = at(back_, first);
    uint32_t best_size = UINT32_MAX;
    for (uint32_t b = first; b < end; ++b) {
        // Every position in `back_` is below k, so its image is already set when this level opens.
        uint32_t t = at(image_, at(back_, b));
        uint32_t size = target_->degree(t);
        if (size < best_size) {
            best_size = size;
            best = at(back_, b);
        }
    }
    uint32_t t = at(image_, best);
    at(anchor_, k) = best;
    // The range points straight into the target, so the target may not change while the search
    // runs.
    at(next_, k) = target_->adjacent.data() + at(target_->first, t);
    at(last_, k) = target_->adjacent.data() + at(target_->first, t + 1);
}

int FastSearch::run(const MstlGraph& target, match_visitor visit, void* data, search_interrupt interrupt,
                    void* interrupt_data) {
    // The member is reused from target to target; the compact form stays valid until the next
    // conversion.
    compact_graph_of(target, converted_);
    return run(converted_, visit, data, interrupt, interrupt_data);
}

int FastSearch::run(const CompactGraph& target, match_visitor visit, void* data, search_interrupt interrupt,
                    void* interrupt_data) {
    const uint32_t n = static_cast<uint32_t>(order_.size());
    // An empty query matches once, with no pairs, and whatever the visitor returns the count is 1.
    if (n == 0) {
        visit(0, c1_.data(), c2_.data(), data);
        return 1;
    }
    // Each query node needs a target node of its own, so a larger query cannot fit.
    if (n > target.size() || !load_target(target)) return 0;

    const uint32_t* adjacent = target.adjacent.data();
    const uint32_t* first = target.first.data();
    int count = 0;
    int until_interrupt = interrupt_interval;
    uint32_t k = 0;
    open_level(0);
    for (;;) {
        bool placed = false;
        while (at(next_, k) != at(last_, k)) {
            // Advanced before any test, so a return to this level goes on with the next candidate.
            uint32_t t = *at(next_, k)++;
            if (!fits(k, t)) continue;
            bool edges = true;
            for (uint32_t b = at(back_first_, k); b < at(back_first_, k + 1) && edges; ++b) {
                uint32_t earlier = at(back_, b);
                // The candidate came from the anchor's own neighbour list, so that edge is known
                // to exist.
                if (earlier == at(anchor_, k)) continue;
                uint32_t u = at(image_, earlier);
                // Needs each neighbour list in ascending order.
                edges = std::binary_search(adjacent + first[u], adjacent + first[u + 1], t);
            }
            if (!edges) continue;
            // Only pairs that passed every test are counted down. An interrupt returns the matches
            // found so far.
            if (interrupt && --until_interrupt == 0) {
                until_interrupt = interrupt_interval;
                if (interrupt(interrupt_data)) return count;
            }
            at(image_, k) = t;
            if (k + 1 == n) {
                ++count;
                // Images are kept by position, while the visitor gets them by query node: order 0,
                // 2, 1 with images 4, 7, 5 gives 4, 5, 7.
                for (uint32_t p = 0; p < n; ++p) at(c2_, at(order_, p)) = static_cast<node_id>(at(image_, p));
                // A nonzero answer ends the search, with this match included in the count.
                if (visit(static_cast<int>(n), c1_.data(), c2_.data(), data)) return count;
                // The last position opens no further level, so its node is never marked used and
                // the loop tries the next one.
                continue;
            }
            at(used_, t) = 1;
            placed = true;
            break;
        }
        if (placed) {
            ++k;
            open_level(k);
        } else {
            // Position 0 has run out of candidates, so everything has been tried.
            if (k == 0) return count;
            --k;
            // Frees the node placed one level down, whose range already points past it.
            at(used_, at(image_, k)) = 0;
        }
    }
}

}  // namespace omvik
