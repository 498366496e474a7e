#pragma once
// The last phase of a query: every candidate is read from the database and
// searched for the query's matches. What becomes of a match is the caller's:
// the console writes lines, omvik writes its own records.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/problem.h"
#include "engine/query/tree_matching.h"
#include "engine/reader/graph_reader.h"
#include "engine/verify/omvk_match.h"
#include "match.h"

namespace omvik {

// Hears about the candidates as they are verified.
class CandidateListener {
public:
    // Asked before each candidate: false ends the verification there.
    virtual bool go_on() { return true; }
    // A candidate about to be searched: its number, the matching library's
    // numbering of it (null when another search runs), and the numbering as
    // an array (`node_numbers[t]` is the database node number of the
    // search's node t). All live until the next call.
    virtual void searching(int32_t graph, OMVKMatch::vnode_map_t* map, const std::vector<int>& node_numbers) = 0;
    // A candidate the matching library cannot hold, and why.
    virtual void skipped(int32_t graph, const std::string& why) = 0;
    // A candidate the reader could not reach or read: true passes it over
    // (the console's way), false ends the verification there.
    virtual bool unreadable(int32_t) { return true; }
    // Asked now and then during a search: true gives it up where it is.
    virtual bool interrupted() { return false; }

protected:
    ~CandidateListener() = default;
};

// Searches each candidate, in ascending graph number, with the matching
// library for every match of `query`: each match goes to `visit` with
// `visit_data`, and `visit` returning true ends the search of that
// candidate. A candidate the reader cannot reach or read goes to the
// listener (the reader moves only forward). omvik's own search is
// fast_verification.h's.
void verify_with_vf2(OMVKMatch::MstlARGraph& query, GraphReader& reader, const CandidateSet& candidates,
                     CandidateListener& listener, match_visitor visit, void* visit_data);

// `query_graph` in the matching library's form, nodes compared by label id.
// The result points at the labels inside `query_graph`, which must outlive it.
std::unique_ptr<OMVKMatch::MstlARGraph> searchable_query(MstlGraph& query_graph);

// Why the matching library cannot hold `graph`, or no problem.
Problem matching_limit_exceeded(const MstlGraph& graph);

}  // namespace omvik
