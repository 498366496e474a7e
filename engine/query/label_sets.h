#pragma once
// Query nodes that accept any of several database labels. Such a node
// carries, in place of a label id, the label of its set: set k is labelled
// kFirstSetLabel + k, below every id a dictionary gives, so that a set
// never meets a database label by equality and the query's path tree keeps
// paths through a set apart from paths through one of its labels. The
// filter pairs a set's tree node with the database's node of every label
// it accepts; the search checks a target's label against the set.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace omvik {

class LabelSets {
public:
    static constexpr int32_t kFirstSetLabel = std::numeric_limits<int32_t>::min();

    // The label of the set of `ids` (any order, repeats allowed), the same
    // label for the same set. Allocates.
    int32_t label_of(std::vector<int32_t> ids) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        auto found = std::find(sets_.begin(), sets_.end(), ids);
        if (found == sets_.end()) found = sets_.insert(sets_.end(), std::move(ids));
        return kFirstSetLabel + static_cast<int32_t>(found - sets_.begin());
    }

    bool empty() const { return sets_.empty(); }
    bool is_set(int32_t label) const { return offset(label) < sets_.size(); }

    // The ascending ids set `label` accepts; `label` must be a set's.
    const std::vector<int32_t>& ids(int32_t label) const { return sets_[offset(label)]; }

    // Whether a query node labelled `query_label` (a set's or a plain id)
    // accepts a database node labelled `label`.
    bool accepts(int32_t query_label, int32_t label) const {
        if (!is_set(query_label)) return query_label == label;
        const std::vector<int32_t>& set = ids(query_label);
        return std::binary_search(set.begin(), set.end(), label);
    }

private:
    static std::size_t offset(int32_t label) {
        return static_cast<std::size_t>(static_cast<uint32_t>(label) - static_cast<uint32_t>(kFirstSetLabel));
    }

    std::vector<std::vector<int32_t>> sets_;
};

}  // namespace omvik
