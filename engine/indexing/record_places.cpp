#include "engine/indexing/record_places.h"

#include <algorithm>
#include <utility>

#include "engine/indexing/byte_checksum.h"
#include "engine/indexing/index_format.h"

namespace omvik {

namespace {

constexpr unsigned char kEntriesAscend = 1;

}  // namespace

RecordPlaces::RecordPlaces(std::vector<IndexRecord> records) : known_(std::move(records)), count_(known_.size()) {}

RecordPlaces::RecordPlaces(MappedFile file, std::size_t table_offset, std::size_t count, std::vector<uint64_t> block_sums)
    : file_(std::move(file)),
      table_(file_.data() + table_offset),
      count_(count),
      block_sums_(std::move(block_sums)),
      checked_(block_sums_.size(), 0) {}

bool RecordPlaces::block_whole(std::size_t block) const {
    if (checked_[block] == 0) {
        const std::size_t first = block * kRecordsPerBlock;
        const std::size_t rows = std::min(kRecordsPerBlock, count_ - first);
        const bool whole = byte_checksum(table_ + first * kRecordWidth, rows * kRecordWidth) == block_sums_[block];
        checked_[block] = whole ? 1 : 2;
    }
    return checked_[block] == 1;
}

bool RecordPlaces::get(std::size_t ordinal, IndexRecord& record) const {
    if (!table_) {
        record = known_[ordinal];
        return true;
    }
    if (!block_whole(ordinal / kRecordsPerBlock)) return false;
    const unsigned char* row = table_ + ordinal * kRecordWidth;
    record.offset = index_format::decode_le(row, 8);
    record.subtree_end = static_cast<uint32_t>(index_format::decode_le(row + 8, 4));
    record.entries_ascend = (row[12] & kEntriesAscend) != 0;
    return true;
}

bool RecordPlaces::read_all(std::vector<IndexRecord>& records) const {
    records.resize(count_);
    for (std::size_t i = 0; i < count_; ++i)
        if (!get(i, records[i])) return false;
    return true;
}

bool RecordPlaces::encode(std::string& out, std::vector<uint64_t>& block_sums) const {
    const std::size_t before = out.size();
    block_sums.clear();
    block_sums.reserve(block_count(count_));
    for (std::size_t first = 0; first < count_; first += kRecordsPerBlock) {
        const std::size_t start = out.size();
        const std::size_t end = std::min(count_, first + kRecordsPerBlock);
        for (std::size_t i = first; i < end; ++i) {
            IndexRecord record;
            if (!get(i, record)) {
                out.resize(before);
                return false;
            }
            index_format::append_le(out, record.offset, 8);
            index_format::append_le(out, record.subtree_end, 4);
            index_format::append_le(out, record.entries_ascend ? kEntriesAscend : 0, 1);
        }
        block_sums.push_back(byte_checksum(reinterpret_cast<const unsigned char*>(out.data()) + start, out.size() - start));
    }
    return true;
}

}  // namespace omvik
