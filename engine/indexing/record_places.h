#pragma once
// Where every node record of an index lies, in stored (pre-)order: decoded
// from the index itself, or a table in a sidecar that is read block by
// block, each block checked against its checksum when first read, so that
// a query pays for the records it reaches and not for the whole table.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/indexing/checked_blocks.h"
#include "engine/io/mapped_file.h"

namespace omvik {

// Where one node record of an index lies.
struct IndexRecord {
    uint64_t offset = 0;       // in the file
    uint32_t subtree_end = 0;  // ordinal one past the node's last descendant
    // Its graph entries never descend, so that one is found by a binary
    // search of the file's bytes (known from a sidecar alone).
    bool entries_ascend = false;

    bool operator==(const IndexRecord& other) const {
        return offset == other.offset && subtree_end == other.subtree_end && entries_ascend == other.entries_ascend;
    }
};

class RecordPlaces {
public:
    // A table row: offset (8), subtree end (4), flags (1: entries ascend).
    static constexpr std::size_t kRecordWidth = 8 + 4 + 1;
    static constexpr std::size_t kRecordsPerBlock = 256;

    RecordPlaces() = default;
    // Records already known whole; nothing left to check.
    RecordPlaces(std::vector<IndexRecord> records);  // NOLINT: a table is its records
    // The `count` rows at `table_offset` of `file`, in blocks of
    // kRecordsPerBlock checked against `block_sums` (one per block).
    RecordPlaces(MappedFile file, std::size_t table_offset, std::size_t count, std::vector<uint64_t> block_sums);

    static std::size_t block_count(std::size_t records) { return CheckedBlocks::block_count(records, kRecordsPerBlock); }

    std::size_t size() const { return count_; }

    // Record `ordinal` (below size()); false when its block does not match
    // its checksum.
    bool get(std::size_t ordinal, IndexRecord& record) const;
    // Every record; false when a block does not match its checksum.
    bool read_all(std::vector<IndexRecord>& records) const;

    // Appends the table to `out` and gives its blocks' checksums; false,
    // with `out` as it was, when a block does not match its checksum.
    bool encode(std::string& out, std::vector<uint64_t>& block_sums) const;

    // The sidecar's bytes these places are read from; none when given whole.
    const MappedFile& mapping() const { return file_; }

private:
    std::vector<IndexRecord> known_;
    MappedFile file_;
    std::size_t count_ = 0;
    CheckedBlocks table_;
};

}  // namespace omvik
