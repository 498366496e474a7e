#pragma once
// The first two phases of a query: its path tree, and the database graphs
// that survive the filter through the index.

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/paths/ocp_tree.h"
#include "engine/query/mapped_index.h"
#include "engine/query/tree_matching.h"
#include "engine/reader/graph_reader.h"

namespace omvik {

// Walks every graph `reader` delivers into `query_tree` with the one-path
// listener, numbering the graphs from 0: the tree matching's query side.
void build_query_tree(GraphReader& reader, OCPTree& query_tree);
// The same for one query graph, as graph 0, checking `deadline` before the
// walk from each node: false when it passed, the tree then incomplete.
bool build_query_tree(MstlGraph& query_graph, OCPTree& query_tree,
                      std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

// The graphs that hold every counted path of `query_tree` at least as often.
// `index` is the loaded index whose root `database_tree` holds; as much of
// the tree as the query reaches is rebuilt first, and entries are read as the
// filter looks at them. A query tree with label sets counts, for each of its
// paths, the occurrences of every label path the sets let it stand for.
// Without an index (null), `database_tree` is matched as it stands, and the
// query tree has no label sets. May be called again with another query on
// the same index.
CandidateSet find_candidates(OCPTree& query_tree, omvik::MappedIndex* index, OCPTree& database_tree);
// The same in ascending order, without building a set.
std::vector<int32_t> find_candidate_list(OCPTree& query_tree, omvik::MappedIndex* index, OCPTree& database_tree);

}  // namespace omvik
