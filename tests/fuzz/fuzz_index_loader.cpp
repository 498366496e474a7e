// Any bytes as an index file: the query's loader either refuses them as
// damaged or loads them, and a query tree is then matched against what it
// loaded. Must not crash, hang, recurse without bound or run into undefined
// behaviour; and what it loads must filter exactly as the whole file read by
// the stream reader does.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/paths/index_streams.h"
#include "engine/query/candidate_search.h"
#include "engine/query/mapped_index.h"
#include "tests/fuzz/fuzz_input_file.h"
#include "tests/fuzz/fuzz_query_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = write_input_file(data, size);
    omvik::MappedIndex index;
    LabelMap labels;
    OCPTree database;
    if (index.load(path, labels, database).outcome != omvik::MappedIndex::Outcome::loaded) return 0;
    OCPTree query;
    fill_query(query);
    CandidateSet lazily = omvik::find_candidates(query, &index, database);

    std::ifstream whole_file(path, std::ios::binary);
    LabelMap all_labels;
    OCPTree all_of_it;
    OMVKIndex full(all_labels, all_of_it);
    whole_file >> full;
    if (omvik::find_candidates(query, nullptr, all_of_it) != lazily) __builtin_trap();
    return 0;
}
