// Any bytes as an index and its sidecar: the first two bytes say where the
// index ends, the rest after it is the sidecar. The sidecar's reader refuses
// what is not a whole sidecar, and its record table's blocks what their
// checksums do not match; the same bytes taken as raw record places
// (13 bytes each, as a sidecar lays them out) are given to the index's
// loader, which checks each record it reads against the file. Must not
// crash, hang or run into undefined behaviour; and an index that loads
// whole filters through its true record places exactly as it does alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/indexing/index_format.h"
#include "engine/query/candidate_search.h"
#include "engine/query/index_sidecar.h"
#include "engine/query/mapped_index.h"
#include "tests/fuzz/fuzz_input_file.h"
#include "tests/fuzz/fuzz_query_tree.h"

namespace {

CandidateSet candidates_through(const std::string& path, std::vector<omvik::IndexRecord>* records, bool& loaded) {
    omvik::MappedIndex index;
    LabelMap labels;
    OCPTree database;
    const auto outcome = records ? index.load(path, labels, database, *records).outcome : index.load(path, labels, database).outcome;
    loaded = outcome == omvik::MappedIndex::Outcome::loaded;
    if (!loaded) return {};
    OCPTree query;
    fill_query(query);
    CandidateSet found = omvik::find_candidates(query, &index, database);
    if (index.damage()) loaded = false;
    return found;
}

std::vector<omvik::IndexRecord> raw_records(const uint8_t* data, size_t size) {
    std::vector<omvik::IndexRecord> records;
    for (size_t at = 0; at + 13 <= size; at += 13) {
        omvik::IndexRecord record;
        record.offset = omvik::index_format::decode_le(data + at, 8);
        record.subtree_end = static_cast<uint32_t>(omvik::index_format::decode_le(data + at + 8, 4));
        record.entries_ascend = (data[at + 12] & 1) != 0;
        records.push_back(record);
    }
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t split = std::min<size_t>(size - 2, size_t{data[0]} | size_t{data[1]} << 8);
    const uint8_t* index_bytes = data + 2;
    const uint8_t* sidecar_bytes = index_bytes + split;
    const size_t sidecar_size = size - 2 - split;

    {
        const std::string& scratch = write_input_file(sidecar_bytes, sidecar_size);
        omvik::IndexSidecar sidecar;
        std::vector<omvik::IndexRecord> records;
        std::vector<uint64_t> offsets;
        if (omvik::read_index_sidecar(scratch, sidecar).outcome == omvik::SidecarOutcome::loaded) {
            sidecar.records.read_all(records);
            sidecar.graph_offsets.read_all(offsets);
        }
    }
    const std::string& path = write_input_file(index_bytes, split);
    bool loaded = false;
    std::vector<omvik::IndexRecord> forged = raw_records(sidecar_bytes, sidecar_size);
    candidates_through(path, &forged, loaded);

    omvik::MappedIndex whole;
    LabelMap labels;
    OCPTree database;
    if (whole.load(path, labels, database).outcome != omvik::MappedIndex::Outcome::loaded) return 0;
    std::vector<omvik::IndexRecord> records = whole.records_read_whole();
    bool alone = false, through = false;
    const CandidateSet by_itself = candidates_through(path, nullptr, alone);
    const CandidateSet by_records = candidates_through(path, &records, through);
    if (!through || by_itself != by_records) __builtin_trap();
    return 0;
}
