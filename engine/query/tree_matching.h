#pragma once
// Matching a query path tree against a database path tree, and the listener
// that turns the matched pairs into the candidate set of graph numbers.

#include <cstdint>
#include <set>

#include "engine/paths/ocp_tree.h"

// One queued pair of nodes with the same label path.
struct OCPQueueNode {
    OCPTreeNode* first;   // query-tree node
    OCPTreeNode* second;  // database-tree node
    OCPQueueNode* next = nullptr;
    OCPQueueNode(OCPTreeNode* query_node, OCPTreeNode* database_node) : first(query_node), second(database_node) {}
};

class OCPTreeMatchingListener {
public:
    // A pair whose query node ends a counted query path; false stops matching.
    virtual bool matched_nodes(OCPTreeNode& query_node, OCPTreeNode& database_node) = 0;
    // A query node whose label path the database lacks; false stops matching.
    virtual bool unmatched_node(OCPTreeNode& query_node) = 0;

protected:
    ~OCPTreeMatchingListener() = default;
};

using CandidateSet = std::set<int32_t>;

// Keeps the graphs that hold every counted query path at least as often as
// the query: the first matched path seeds the set, later ones prune it, and
// a query path missing from the database empties it.
class DefaultOCPTMatchingListener final : public OCPTreeMatchingListener {
public:
    CandidateSet& candidates;

    explicit DefaultOCPTMatchingListener(CandidateSet& candidate_set) : candidates(candidate_set) {}

    // Inserts every graph whose count at `database_node` reaches the query
    // count; true if the set grew.
    bool prune_rule_1(OCPTreeNode& query_node, OCPTreeNode& database_node);
    // Whether the candidate at `position` reaches the query count.
    bool prune_rule_1(OCPTreeNode& query_node, OCPTreeNode& database_node, CandidateSet::const_iterator position);

    bool matched_nodes(OCPTreeNode& query_node, OCPTreeNode& database_node) override;
    bool unmatched_node(OCPTreeNode& query_node) override;
};
