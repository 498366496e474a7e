/*
 * Answers where a graph begins, either from offsets held in memory or from a stored table checked
 * block by block. A lookup in the table first has the block's checksum and the order of its
 * offsets confirmed, and the order result is kept per block for later lookups. Reading all offsets
 * and encoding them go through the same lookup, so a damaged block stops them too.
 */
#include "engine/query/graph_places.h"

#include <algorithm>
#include <utility>

#include "engine/indexing/index_format.h"

namespace omvik {

// `known_` is declared before `count_`, so the size is read after the offsets have moved in.
GraphPlaces::GraphPlaces(std::vector<uint64_t> offsets) : known_(std::move(offsets)), count_(known_.size()) {}

GraphPlaces::GraphPlaces(const unsigned char* table, std::size_t count, std::vector<uint64_t> block_sums,
                         uint64_t database_size)
    : count_(count),
      table_(table, count, kOffsetWidth, kOffsetsPerBlock, std::move(block_sums)),
      database_size_(database_size),
      ascend_(block_count(count)) {}

uint64_t GraphPlaces::stored(std::size_t graph) const { return index_format::decode_le(table_.row(graph), kOffsetWidth); }

bool GraphPlaces::block_whole(std::size_t graph) const {
    if (!table_.whole(graph)) return false;
    std::atomic<uint8_t>& checked = ascend_[graph / kOffsetsPerBlock];
    // Relaxed order is enough: threads that meet here at once compute the same result from the
    // same bytes, and the flag guards no other data.
    uint8_t ascends = checked.load(std::memory_order_relaxed);
    if (ascends == 0) {
        // On from the last offset of the block before, where that block is
        // whole: a damaged one is refused on its own.
        const std::size_t first = graph - graph % kOffsetsPerBlock;
        const std::size_t end = std::min(count_, first + kOffsetsPerBlock);
        const bool after_one = first > 0 && table_.whole(first - 1);
        uint64_t before = after_one ? stored(first - 1) : 0;
        bool fine = true;
        for (std::size_t i = first; i < end && fine; ++i) {
            const uint64_t offset = stored(i);
            // Offsets 0, 40, 40 fail at the third, as equal ones would give an empty graph. Only
            // an offset with no usable one before it skips the comparison, which lets the first
            // graph begin at 0.
            fine = ((i == first && !after_one) || offset > before) && offset < database_size_;
            before = offset;
        }
        ascends = fine ? 1 : 2;
        checked.store(ascends, std::memory_order_relaxed);
    }
    return ascends == 1;
}

bool GraphPlaces::get(std::size_t graph, uint64_t& offset) const {
    if (table_.empty()) {
        offset = known_[graph];
        return true;
    }
    if (!block_whole(graph)) return false;
    offset = stored(graph);
    return true;
}

bool GraphPlaces::read_all(std::vector<uint64_t>& offsets) const {
    offsets.resize(count_);
    for (std::size_t i = 0; i < count_; ++i)
        if (!get(i, offsets[i])) return false;
    return true;
}

bool GraphPlaces::encode(std::string& out, std::vector<uint64_t>& block_sums) const {
    const auto append_row = [this](std::size_t i, std::string& into) {
        uint64_t offset = 0;
        // Going through the checked lookup keeps damaged offsets from being written out under a
        // fresh checksum.
        if (!get(i, offset)) return false;
        index_format::append_le(into, offset, kOffsetWidth);
        return true;
    };
    return CheckedBlocks::encode(out, count_, kOffsetWidth, kOffsetsPerBlock, append_row, block_sums);
}

}  // namespace omvik
