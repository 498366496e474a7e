/*
 * Sums a block of rows the first time `whole` is asked about one of its rows and keeps the verdict
 * in `checked_`, so later questions about that block cost one atomic load. `sums_of` cuts the
 * table into the same blocks.
 */
#include "engine/indexing/checked_blocks.h"

#include <algorithm>
#include <utility>

#include "engine/indexing/byte_checksum.h"

namespace omvik {

CheckedBlocks::CheckedBlocks(const unsigned char* table, std::size_t rows, std::size_t row_width,
                             std::size_t rows_per_block, std::vector<uint64_t> block_sums)
    : table_(table),
      rows_(rows),
      width_(row_width),
      per_block_(rows_per_block),
      sums_(std::move(block_sums)),
      checked_(sums_.size()) {}

std::vector<uint64_t> CheckedBlocks::sums_of(const unsigned char* table, std::size_t rows, std::size_t row_width,
                                             std::size_t rows_per_block) {
    std::vector<uint64_t> sums;
    sums.reserve(block_count(rows, rows_per_block));
    for (std::size_t first = 0; first < rows; first += rows_per_block)
        sums.push_back(byte_checksum(table + first * row_width, std::min(rows_per_block, rows - first) * row_width));
    return sums;
}

// `row` must be below `rows_`, since it picks the block state without a bounds check.
bool CheckedBlocks::whole(std::size_t row) const {
    std::atomic<uint8_t>& checked = checked_[row / per_block_];
    uint8_t state = checked.load(std::memory_order_relaxed);
    if (state == 0) {
        const std::size_t block = row / per_block_;
        const std::size_t first = block * per_block_;
        // The last block may be short: 10 rows in blocks of 4 leave 2 rows for block 2.
        const std::size_t rows = std::min(per_block_, rows_ - first);
        state = byte_checksum(table_ + first * width_, rows * width_) == sums_[block] ? 1 : 2;
        // Relaxed order suffices because the verdict publishes no other data.
        checked.store(state, std::memory_order_relaxed);
    }
    return state == 1;
}

}  // namespace omvik
