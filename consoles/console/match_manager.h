#pragma once
// Exact verification of the candidates: each candidate graph is read from
// the database, converted and searched for every monomorphism of the query,
// and each match becomes one line of the matches file.

#include <ostream>
#include <string>
#include <vector>

#include "engine/query/tree_matching.h"
#include "engine/reader/graph_reader.h"
#include "engine/verify/omvk_match.h"

// What the match visitor needs: the output, and the current candidate.
struct my_visitor_data_t {
    std::ostream* out;
    OMVKMatch::vnode_map_t* vmap = nullptr;
    int graph_id = -1;
    std::vector<int> node_numbers;  // vmap's node_to_id as an array, for the lines
    std::string line;               // reused for each line

    explicit my_visitor_data_t(std::ostream& output) : out(&output) {}
};

// Writes one match as "<graph>\t<q>:<t> <q>:<t> ...\n", q the query's dense
// node and t the database node's number. Returns false so that the search
// goes on to every match, unless the output has failed: nothing more could
// be kept.
bool my_visitor(int n, node_id* c1, node_id* c2, void* usr_data);

class MatchManager {
public:
    OMVKMatch::MstlARGraph* query;
    GraphReader* reader;
    my_visitor_data_t* visitor_data;

    // `query_graph` must be within the matching library's limits and must
    // outlive the manager.
    MatchManager(MstlGraph& query_graph, GraphReader& database_reader, std::ostream& out);
    ~MatchManager();
    MatchManager(const MatchManager&) = delete;
    MatchManager& operator=(const MatchManager&) = delete;

    // Verifies every candidate in ascending graph number. A candidate that
    // cannot be reached or read is skipped; one too large for the matching
    // library is skipped with a message. Stops once the output has failed.
    void run(CandidateSet candidates);
};
