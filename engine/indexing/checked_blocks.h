#pragma once
// A table of fixed-width rows in bytes read from a file, in blocks of rows
// that each have a checksum: a block is checked when one of its rows is
// first read, so that a reader pays for the blocks it reaches and not for
// the whole table.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace omvik {

class CheckedBlocks {
public:
    CheckedBlocks() = default;
    // The `rows` rows of `row_width` bytes at `table`, in blocks of
    // `rows_per_block` checked against `block_sums` (one per block). The
    // bytes are the caller's and outlive this.
    CheckedBlocks(const unsigned char* table, std::size_t rows, std::size_t row_width, std::size_t rows_per_block,
                  std::vector<uint64_t> block_sums);

    static std::size_t block_count(std::size_t rows, std::size_t rows_per_block) {
        return (rows + rows_per_block - 1) / rows_per_block;
    }
    // Appends `rows` rows to `out`, row i by `append_row(i, out)`, and gives
    // the checksums of their blocks; false, with `out` as it was, when a row
    // cannot be had.
    template <class AppendRow>
    static bool encode(std::string& out, std::size_t rows, std::size_t row_width, std::size_t rows_per_block,
                       AppendRow append_row, std::vector<uint64_t>& block_sums) {
        const std::size_t before = out.size();
        for (std::size_t i = 0; i < rows; ++i)
            if (!append_row(i, out)) {
                out.resize(before);
                return false;
            }
        block_sums = sums_of(reinterpret_cast<const unsigned char*>(out.data()) + before, rows, row_width, rows_per_block);
        return true;
    }

    bool empty() const { return table_ == nullptr; }
    // Whether the block that holds `row` matches its checksum.
    bool whole(std::size_t row) const;
    const unsigned char* row(std::size_t row) const { return table_ + row * width_; }

private:
    // The checksums of the blocks of `rows` rows laid out at `table`.
    static std::vector<uint64_t> sums_of(const unsigned char* table, std::size_t rows, std::size_t row_width,
                                         std::size_t rows_per_block);

    const unsigned char* table_ = nullptr;
    std::size_t rows_ = 0, width_ = 0, per_block_ = 1;
    std::vector<uint64_t> sums_;
    // Per block: 0 not yet read, 1 whole, 2 damaged. Threads that read
    // one table at once may each check a block, and find the same.
    mutable std::vector<std::atomic<uint8_t>> checked_;
};

}  // namespace omvik
