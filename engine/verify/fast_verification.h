#pragma once
// omvik's verification of candidates with its own search, apart from the
// matching library's so that the console does not carry it.

#include <cstdint>

#include "engine/io/problem.h"
#include "engine/reader/compact_graph.h"
#include "engine/reader/graph_reader.h"
#include "engine/verify/candidate_verification.h"
#include "engine/verify/fast_search.h"
#include "match.h"

namespace omvik {

// verify_with_vf2 with `search`, the query's own search over dense arrays,
// over the ascending candidates from `first` up to `last`: the same matches
// in the same order for a query without self-loops, and the loop-respecting
// ones for a query with them. Each candidate is read straight into arrays.
void verify_with_fast_search(FastSearch& search, GraphReader_gff& reader, const int32_t* first, const int32_t* last,
                             CandidateListener& listener, match_visitor visit, void* visit_data);

// Why the matching library cannot hold `graph`, or no problem: the limits
// omvik's search keeps to give the console's answers.
Problem matching_limit_exceeded(const CompactGraph& graph);

}  // namespace omvik
