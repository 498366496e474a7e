#pragma once
// Where each graph of a database text begins: found by a scan, or a table in
// an index's sidecar that is read block by block, each block checked (its
// checksum, and offsets that ascend within the database) when first read,
// so that a query pays for the graphs it reaches and not for the whole table.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/indexing/checked_blocks.h"

namespace omvik {

class GraphPlaces {
public:
    static constexpr std::size_t kOffsetWidth = 8;
    static constexpr std::size_t kOffsetsPerBlock = 512;

    GraphPlaces() = default;
    // Offsets already known whole; nothing left to check.
    GraphPlaces(std::vector<uint64_t> offsets);  // NOLINT: a table is its offsets
    // The `count` offsets at `table`, bytes that outlive these places (a
    // sidecar's mapping, which its record places hold), in blocks of
    // kOffsetsPerBlock checked against `block_sums`; each offset must lie
    // past the one before and within a database of `database_size` bytes.
    GraphPlaces(const unsigned char* table, std::size_t count, std::vector<uint64_t> block_sums, uint64_t database_size);

    static std::size_t block_count(std::size_t graphs) { return CheckedBlocks::block_count(graphs, kOffsetsPerBlock); }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Where graph `graph` (below size()) begins; false when its block is damaged.
    bool get(std::size_t graph, uint64_t& offset) const;
    // Every offset; false when a block is damaged.
    bool read_all(std::vector<uint64_t>& offsets) const;

    // Appends the table to `out` and gives its blocks' checksums; false,
    // with `out` as it was, when a block is damaged.
    bool encode(std::string& out, std::vector<uint64_t>& block_sums) const;

private:
    // Whether the block of `graph` matches its checksum and its offsets ascend within the database.
    bool block_whole(std::size_t graph) const;
    uint64_t stored(std::size_t graph) const;

    std::vector<uint64_t> known_;
    std::size_t count_ = 0;
    CheckedBlocks table_;
    uint64_t database_size_ = 0;
    // Per block: 0 not yet looked at, 1 ascends, 2 not; the threads of a
    // query read the offsets at once.
    mutable std::vector<std::atomic<uint8_t>> ascend_;
};

}  // namespace omvik
