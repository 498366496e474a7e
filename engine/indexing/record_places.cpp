/*
 * Answers lookups of node records from one of two sources: a vector handed over whole, or rows of
 * a mapped sidecar table. Both constructors set the count, and get chooses the source on each
 * call. read_all and encode go through get, so a row from the sidecar passes its block's checksum
 * before it is used, even when the table is only copied out again.
 */
#include "engine/indexing/record_places.h"

#include <utility>

#include "engine/indexing/index_format.h"

namespace omvik {

namespace {

constexpr unsigned char kEntriesAscend = 1;

}  // namespace

RecordPlaces::RecordPlaces(std::vector<IndexRecord> records) : known_(std::move(records)), count_(known_.size()) {}

RecordPlaces::RecordPlaces(MappedFile file, std::size_t table_offset, std::size_t count, std::vector<uint64_t> block_sums)
    : file_(std::move(file)),
      count_(count),
      table_(file_.data() + table_offset, count, kRecordWidth, kRecordsPerBlock, std::move(block_sums)) {}

bool RecordPlaces::get(std::size_t ordinal, IndexRecord& record) const {
    // An empty table_ means the records were given whole. The ordinal is not checked here against
    // count_.
    if (table_.empty()) {
        record = known_[ordinal];
        return true;
    }
    // Checked before the row is decoded, so a failed block leaves `record` untouched.
    if (!table_.whole(ordinal)) return false;
    const unsigned char* row = table_.row(ordinal);
    record.offset = index_format::decode_le(row, 8);
    record.subtree_end = static_cast<uint32_t>(index_format::decode_le(row + 8, 4));
    record.entries_ascend = (row[12] & kEntriesAscend) != 0;
    return true;
}

bool RecordPlaces::read_all(std::vector<IndexRecord>& records) const {
    // After a false return the vector still has count_ entries, only partly filled.
    records.resize(count_);
    for (std::size_t i = 0; i < count_; ++i)
        if (!get(i, records[i])) return false;
    return true;
}

bool RecordPlaces::encode(std::string& out, std::vector<uint64_t>& block_sums) const {
    const auto append_row = [this](std::size_t i, std::string& into) {
        IndexRecord record;
        if (!get(i, record)) return false;
        // One append a row: a table holds a row for every path.
        unsigned char row[kRecordWidth];
        index_format::encode_le(row, record.offset, 8);
        index_format::encode_le(row + 8, record.subtree_end, 4);
        row[12] = record.entries_ascend ? kEntriesAscend : 0;
        into.append(reinterpret_cast<const char*>(row), sizeof row);
        return true;
    };
    out.reserve(out.size() + count_ * kRecordWidth);
    return CheckedBlocks::encode(out, count_, kRecordWidth, kRecordsPerBlock, append_row, block_sums);
}

}  // namespace omvik
