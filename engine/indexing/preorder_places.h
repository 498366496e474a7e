#pragma once
// Where each record of a tree written in pre-order lies, noted as the
// records are written: the serial build knows its sidecar's record table
// without reading the index back.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/indexing/index_format.h"
#include "engine/indexing/record_places.h"

namespace omvik {

class PreorderPlaces {
public:
    // The first record lies at `first_offset` of the file.
    explicit PreorderPlaces(uint64_t first_offset) : offset_(first_offset) {}

    // The next record in pre-order: `children` below it, `entries` graph
    // entries, which ascend.
    void note(uint64_t children, uint64_t entries) {
        const auto ordinal = static_cast<uint32_t>(records_.size());
        records_.push_back({offset_, 0, true});
        offset_ += index_format::kNodeRecord + index_format::kGraphEntry * entries;
        open_.push_back({ordinal, children});
        // A record's subtree ends with its last child's: close every record
        // whose children are all written.
        while (!open_.empty() && open_.back().children_left == 0) {
            records_[open_.back().ordinal].subtree_end = ordinal + 1;
            open_.pop_back();
            if (!open_.empty()) --open_.back().children_left;
        }
    }

    // Every record noted, in pre-order; call once the tree is written whole.
    std::vector<IndexRecord> take() { return std::move(records_); }

private:
    struct Open {
        uint32_t ordinal;
        uint64_t children_left;
    };
    std::vector<IndexRecord> records_;
    std::vector<Open> open_;  // records whose subtree is still being written
    uint64_t offset_;
};

}  // namespace omvik
