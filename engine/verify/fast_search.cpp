#include "engine/verify/fast_search.h"

#include <algorithm>
#include <cstddef>

namespace omvik {

namespace {

// How many placed pairs pass between two calls of the interrupt, as in the
// library's drivers.
constexpr int interrupt_interval = 4096;

constexpr uint32_t no_position = UINT32_MAX;
constexpr uint32_t no_slot = UINT32_MAX;

// Neighbours counted by label, one byte per counted slot, each count capped
// at 127 so that a byte's high bit stays free.
constexpr uint64_t count_cap = 127;
constexpr uint64_t high_bits = 0x8080808080808080u;

uint64_t count_one(uint64_t counts, uint32_t slot) {
    if (slot == no_slot) return counts;
    uint32_t shift = 8 * slot;
    return ((counts >> shift) & 0xff) < count_cap ? counts + (uint64_t{1} << shift) : counts;
}

// Whether every count of `have` is at least that of `need`: with the high
// bits set, no byte of the subtraction borrows from the next, and a byte's
// high bit survives exactly when it holds enough.
bool covers(uint64_t have, uint64_t need) { return (((have | high_bits) - need) & high_bits) == high_bits; }

// Whether a target edge labelled `have` meets a query edge labelled `want`.
bool label_fits(int32_t want, int32_t have) { return want == kNoEdgeLabel || want == have; }

// Dense indices of a graph's node numbers: the position in ascending number,
// which is the number itself when the graph is numbered densely.
class DenseNumbering {
public:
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

FastSearch::FastSearch(const MstlGraph& query, const std::vector<LabelledEdge>* edge_labels,
                       const LabelSets* label_sets) {
    if (label_sets) sets_ = *label_sets;
    std::vector<int> numbers;
    DenseNumbering dense(query, numbers);
    const uint32_t n = static_cast<uint32_t>(query.nodes.size());

    std::vector<std::vector<uint32_t>> adjacent(n);
    std::vector<int> labels;
    std::vector<uint8_t> loops(n, 0);
    uint32_t i = 0;
    for (const auto& entry : query.nodes) {
        labels.push_back(entry.second.label);
        for (int number : entry.second.out_neigh) {
            uint32_t other = dense(number);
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
    std::vector<uint8_t> frontier(n, 0);
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t next = no_position;
        for (uint32_t q = 0; q < n && next == no_position; ++q)
            if (at(frontier, q) && at(position, q) == no_position) next = q;
        for (uint32_t q = 0; q < n && next == no_position; ++q)
            if (at(position, q) == no_position) next = q;
        at(position, next) = k;
        order_.push_back(next);
        for (uint32_t other : at(adjacent, next)) at(frontier, other) = 1;
    }

    // A slot per label, in the order of the positions; the first eight are
    // counted.
    for (uint32_t q : order_)
        if (counted_ < counted_slots && slot_of(at(labels, q)) == no_slot) counted_labels_[counted_++] = at(labels, q);
    for (uint32_t slot = 0; slot < counted_; ++slot) counted_sets_ = counted_sets_ || sets_.is_set(counted_labels_[slot]);

    // The labels by dense pair, looked up below as each edge is placed.
    std::vector<LabelledEdge> labelled;
    if (edge_labels)
        for (const LabelledEdge& edge : *edge_labels) {
            uint32_t a = dense(edge.a), b = dense(edge.b);
            if (edge.label == kNoEdgeLabel) continue;
            labelled.push_back({static_cast<int>(std::min(a, b)), static_cast<int>(std::max(a, b)), edge.label});
        }
    labelled_ = !labelled.empty();
    std::sort(labelled.begin(), labelled.end(),
              [](const LabelledEdge& x, const LabelledEdge& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    auto label_of = [&labelled](uint32_t a, uint32_t b) {
        const LabelledEdge key{static_cast<int>(std::min(a, b)), static_cast<int>(std::max(a, b)), 0};
        auto found = std::lower_bound(labelled.begin(), labelled.end(), key, [](const LabelledEdge& x, const LabelledEdge& y) {
            return x.a != y.a ? x.a < y.a : x.b < y.b;
        });
        return found != labelled.end() && found->a == key.a && found->b == key.b ? found->label : kNoEdgeLabel;
    };

    back_first_.push_back(0);
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t q = at(order_, k);
        label_.push_back(at(labels, q));
        degree_.push_back(static_cast<uint32_t>(at(adjacent, q).size()));
        looped_.push_back(at(loops, q));
        if (labelled_) loop_label_.push_back(label_of(q, q));
        uint64_t needs = 0;
        for (uint32_t other : at(adjacent, q)) {
            needs = count_one(needs, slot_of(at(labels, other)));
            if (at(position, other) < k) {
                back_.push_back(at(position, other));
                if (labelled_) back_label_.push_back(label_of(q, other));
            }
        }
        needs_.push_back(needs);
        back_first_.push_back(static_cast<uint32_t>(back_.size()));
    }

    // A position needs its own proof of a suiting node only when no other
    // asks at least as much of the same label: among equals, a root (it
    // gathers its candidates anyway) or else the first is the one checked.
    auto starts = [this](uint32_t k) { return at(back_first_, k) == at(back_first_, k + 1); };
    checked_.resize(n);
    for (uint32_t k = 0; k < n; ++k) {
        bool implied = false;
        for (uint32_t j = 0; j < n && !implied && !starts(k); ++j) {
            if (j == k || at(label_, j) != at(label_, k) || at(degree_, j) < at(degree_, k) ||
                at(looped_, j) < at(looped_, k))
                continue;
            bool equal = at(degree_, j) == at(degree_, k) && at(looped_, j) == at(looped_, k);
            implied = !equal || starts(j) || j < k;
        }
        at(checked_, k) = !implied;
    }

    image_.resize(n);
    anchor_.resize(n);
    anchor_label_.resize(n, kNoEdgeLabel);
    next_.resize(n);
    last_.resize(n);
    c1_.resize(n);
    c2_.resize(n);
    for (uint32_t q = 0; q < n; ++q) at(c1_, q) = static_cast<node_id>(q);
}

template <bool Sets>
bool FastSearch::load_target(const CompactGraph& target) {
    target_ = &target;
    const uint32_t n2 = target.size();

    // Candidates for the positions that start a component, and for every
    // other position the proof that it has one: labels, loops and degrees
    // reject most targets here.
    const uint32_t n1 = static_cast<uint32_t>(order_.size());
    root_first_.assign(n1 + 1, 0);
    roots_.clear();
    for (uint32_t k = 0; k < n1; ++k) {
        bool root = at(back_first_, k) == at(back_first_, k + 1);
        at(root_first_, k) = static_cast<uint32_t>(roots_.size());
        if (!at(checked_, k)) continue;
        bool any = false;
        for (uint32_t t = 0; t < n2 && (root || !any); ++t) {
            if (!suits<Sets>(k, t)) continue;
            any = true;
            if (root) roots_.push_back(t);
        }
        if (!any) return false;
    }
    at(root_first_, n1) = static_cast<uint32_t>(roots_.size());
    used_.assign(n2, 0);
    if (neighbour_labels_.size() < n2) {
        neighbour_labels_.resize(n2);
        known_in_run_.resize(n2, 0);
    }
    // A new run number forgets every count of the last target; when the
    // numbers wrap, every mark is cleared instead.
    if (++run_ == 0) {
        std::fill(known_in_run_.begin(), known_in_run_.end(), 0);
        run_ = 1;
    }
    return true;
}

// Label, degree and loop of `node` suit position k.
template <bool Sets>
inline bool FastSearch::suits(uint32_t position, uint32_t node) const {
    const int label = at(target_->labels, node);
    return (Sets ? sets_.accepts(at(label_, position), label) : label == at(label_, position)) &&
           target_->degree(node) >= at(degree_, position) &&
           (at(target_->looped, node) | !at(looped_, position)) != 0;
}

// Label ids are the dictionary's, any 32-bit value an index holds: the
// eight counted labels are looked through rather than indexed.
uint32_t FastSearch::slot_of(int label) const {
    for (uint32_t slot = 0; slot < counted_; ++slot)
        if (counted_labels_[slot] == label) return slot;
    return no_slot;
}

// `counts` with a target neighbour labelled `label` counted in every slot
// that accepts it, where slots are sets: a neighbour may land on any of them.
uint64_t FastSearch::count_in_sets(uint64_t counts, int label) const {
    for (uint32_t slot = 0; slot < counted_; ++slot)
        if (sets_.accepts(counted_labels_[slot], label)) counts = count_one(counts, slot);
    return counts;
}

// The neighbours of a target node counted by the query's labels, worked out
// when first asked for in a run: most nodes never are.
uint64_t FastSearch::neighbour_labels(uint32_t node) {
    if (at(known_in_run_, node) != run_) {
        uint64_t counts = 0;
        const uint32_t* adjacent = target_->adjacent.data();
        const uint32_t end = at(target_->first, node + 1);
        if (counted_sets_)
            for (uint32_t i = at(target_->first, node); i < end; ++i)
                counts = count_in_sets(counts, at(target_->labels, adjacent[i]));
        else
            for (uint32_t i = at(target_->first, node); i < end; ++i)
                counts = count_one(counts, slot_of(at(target_->labels, adjacent[i])));
        at(neighbour_labels_, node) = counts;
        at(known_in_run_, node) = run_;
    }
    return at(neighbour_labels_, node);
}

// `node` suits position k, is free, and its neighbours hold the labels of
// the position's: an image's neighbours hold the images of the position's,
// distinct and labelled alike. The edges to earlier positions are the
// caller's.
template <bool Sets>
inline bool FastSearch::fits(uint32_t position, uint32_t node) {
    return suits<Sets>(position, node) && !at(used_, node) &&
           (at(needs_, position) == 0 || covers(neighbour_labels(node), at(needs_, position)));
}

void FastSearch::open_level(uint32_t k) {
    uint32_t first = at(back_first_, k), end = at(back_first_, k + 1);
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
        uint32_t t = at(image_, at(back_, b));
        uint32_t size = target_->degree(t);
        if (size < best_size) {
            best_size = size;
            best = at(back_, b);
            if (labelled_) at(anchor_label_, k) = at(back_label_, b);
        }
    }
    uint32_t t = at(image_, best);
    at(anchor_, k) = best;
    at(next_, k) = target_->adjacent.data() + at(target_->first, t);
    at(last_, k) = target_->adjacent.data() + at(target_->first, t + 1);
}

int FastSearch::run(const MstlGraph& target, match_visitor visit, void* data, search_interrupt interrupt,
                    void* interrupt_data) {
    compact_graph_of(target, converted_);
    return run(converted_, visit, data, interrupt, interrupt_data);
}

int FastSearch::run(const CompactGraph& target, match_visitor visit, void* data, search_interrupt interrupt,
                    void* interrupt_data) {
    const bool sets = !sets_.empty();
    if (!labelled_)
        return sets ? search<false, true>(target, visit, data, interrupt, interrupt_data)
                    : search<false, false>(target, visit, data, interrupt, interrupt_data);
    // A labelled query edge meets no edge of a graph without labels.
    if (!target.has_edge_labels()) return 0;
    return sets ? search<true, true>(target, visit, data, interrupt, interrupt_data)
                : search<true, false>(target, visit, data, interrupt, interrupt_data);
}

template <bool Labelled, bool Sets>
int FastSearch::search(const CompactGraph& target, match_visitor visit, void* data, search_interrupt interrupt,
                       void* interrupt_data) {
    const uint32_t n = static_cast<uint32_t>(order_.size());
    if (n == 0) {
        visit(0, c1_.data(), c2_.data(), data);
        return 1;
    }
    if (n > target.size() || !load_target<Sets>(target)) return 0;

    const uint32_t* adjacent = target.adjacent.data();
    const uint32_t* first = target.first.data();
    int count = 0;
    int until_interrupt = interrupt_interval;
    uint32_t k = 0;
    open_level(0);
    for (;;) {
        bool placed = false;
        const uint32_t* next = at(next_, k);
        const uint32_t* const last = at(last_, k);
        while (next != last) {
            uint32_t t = *next++;
            if (!fits<Sets>(k, t)) continue;
            if (Labelled) {
                // The candidate came from the anchor's run: its entry there is the edge.
                const bool anchor_fits = at(anchor_, k) == no_position ||
                    label_fits(at(anchor_label_, k), target.edge_label[static_cast<std::size_t>(next - 1 - adjacent)]);
                if (!anchor_fits || !label_fits(at(loop_label_, k), at(target.loop_label, t))) continue;
            }
            bool edges = true;
            for (uint32_t b = at(back_first_, k); b < at(back_first_, k + 1) && edges; ++b) {
                uint32_t earlier = at(back_, b);
                if (earlier == at(anchor_, k)) continue;
                uint32_t u = at(image_, earlier);
                if (Labelled) {
                    const uint32_t* run_end = adjacent + first[u + 1];
                    const uint32_t* entry = std::lower_bound(adjacent + first[u], run_end, t);
                    edges = entry != run_end && *entry == t &&
                            label_fits(at(back_label_, b), target.edge_label[static_cast<std::size_t>(entry - adjacent)]);
                } else {
                    edges = std::binary_search(adjacent + first[u], adjacent + first[u + 1], t);
                }
            }
            if (!edges) continue;
            if (interrupt && --until_interrupt == 0) {
                until_interrupt = interrupt_interval;
                if (interrupt(interrupt_data)) return count;
            }
            at(image_, k) = t;
            if (k + 1 == n) {
                ++count;
                for (uint32_t p = 0; p < n; ++p) at(c2_, at(order_, p)) = static_cast<node_id>(at(image_, p));
                if (visit(static_cast<int>(n), c1_.data(), c2_.data(), data)) return count;
                continue;
            }
            at(used_, t) = 1;
            at(next_, k) = next;
            placed = true;
            break;
        }
        if (placed) {
            ++k;
            open_level(k);
        } else {
            if (k == 0) return count;
            --k;
            at(used_, at(image_, k)) = 0;
        }
    }
}

}  // namespace omvik
