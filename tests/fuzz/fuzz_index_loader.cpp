// Any bytes as an index file: the query's loader either refuses them as
// damaged or loads them, and a query tree is then matched against what it
// loaded. Must not crash, hang, recurse without bound or run into undefined
// behaviour; and what it loads must filter exactly as the whole file read by
// the stream reader does.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_input_file.h"
#include "paths/index_streams.h"
#include "query/candidate_search.h"
#include "query/mapped_index.h"

namespace {

// A small query tree over labels 0..3 with counted paths at every level.
void fill_query(OCPTree& query) {
    for (int32_t a = 0; a < 4; ++a) {
        OCPTreeNode* first = query.root->add_child(a);
        first->path_end = a % 2 == 0;
        first->graphs_infos[0] = 1;
        for (int32_t b = 0; b < 4; ++b) {
            OCPTreeNode* second = first->add_child(b);
            second->path_end = true;
            second->graphs_infos[0] = static_cast<uint64_t>(b);
            second->add_child(a)->path_end = true;
        }
    }
}

}  // namespace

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
