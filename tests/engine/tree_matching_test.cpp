// The tree matching walk and the candidate filter.

#include <gtest/gtest.h>

#include <functional>

#include "engine/query/tree_matching.h"

namespace {

// Records the calls: "m<label>" for matched_nodes, "u<label>" for unmatched.
class RecordingMatcher final : public OCPTreeMatchingListener {
public:
    std::string calls;
    // Returning true lets the walk go on, so the record covers the whole query.
    bool matched_nodes(OCPTreeNode& q, OCPTreeNode&) override {
        calls += "m" + std::to_string(q.label) + " ";
        return true;
    }
    bool unmatched_node(OCPTreeNode& q) override {
        calls += "u" + std::to_string(q.label) + " ";
        return true;
    }
};

// Makes the node the end of a counted path for query graph 0, and returns it so that calls can be
// chained.
OCPTreeNode* path_end(OCPTreeNode* node, uint64_t count) {
    node->path_end = true;
    node->graphs_infos[0] = count;
    return node;
}

TEST(TreeMatching, PairsNodesLevelByLevelWithAForwardMerge) {
    OCPTree query, database;
    path_end(query.root->add_child(1), 1);
    path_end(query.root->add_child(3)->add_child(4), 1);
    // Label 3 is there already, so this marks the existing node, which is why m3 is expected only
    // once.
    path_end(query.root->add_child(3), 1);
    path_end(query.root->add_child(5), 1);
    database.root->add_child(1);
    database.root->add_child(2);
    database.root->add_child(3)->add_child(4);
    RecordingMatcher listener;
    query.match(database, listener);
    // The unmatched 5 is told before the matches of its level, and 4 comes last because it lies
    // one level deeper. Label 2 is only in the database and causes no call.
    EXPECT_EQ(listener.calls, "u5 m1 m3 m4 ");
}

TEST(TreeMatching, AQueryWithoutNodesMakesNoCall) {
    OCPTree query, database;
    database.root->add_child(1);
    RecordingMatcher listener;
    query.match(database, listener);
    EXPECT_EQ(listener.calls, "");
}

// A count of 0 still creates an entry, which differs from having none.
void fill(OCPTreeNode* node, std::initializer_list<std::pair<int32_t, uint64_t>> entries) {
    for (auto [graph, count] : entries) node->graphs_infos[graph] = count;
}

TEST(CandidateFilter, KeepsTheGraphsThatHoldEveryCountedPath) {
    struct Case {
        const char* name;
        std::function<void(OCPTree& query, OCPTree& database)> build;
        // Empty means that the first counted path seeds the set.
        CandidateSet given;
        CandidateSet expected;
    } cases[] = {
        {"seeds once, then prunes by count: 1 and 2 fall short, 4 has no entry",
         [](OCPTree& query, OCPTree& database) {
             // The first path needs 2, which seeds 0, 2, 3 and 4; graph 1 has only 1. The second
             // also needs 2: graphs 0 and 3 have 2 and 4, graph 2 has 1 and graph 4 no entry, so 0
             // and 3 remain.
             path_end(query.root->add_child(0), 2);
             path_end(query.root->first_child->add_child(1), 2);
             fill(database.root->add_child(0), {{0, 2}, {1, 1}, {2, 5}, {3, 2}, {4, 9}});
             fill(database.root->first_child->add_child(1), {{0, 2}, {2, 1}, {3, 4}});
         },
         {}, {0, 3}},
        {"a query path the database lacks, even uncounted, empties the set",
         [](OCPTree& query, OCPTree& database) {
             path_end(query.root->add_child(0), 1);
             // Neither marked as a path's end nor counted, yet its absence from the database is
             // enough to rule out every graph.
             query.root->add_child(7);
             fill(database.root->add_child(0), {{0, 1}});
         },
         {}, {}},
        {"nothing reaching the first count stops the matching with an empty set",
         [](OCPTree& query, OCPTree& database) {
             path_end(query.root->add_child(0), 3);
             // Graph 0 would satisfy this path. Were the walk to go on after the first path left
             // the set empty, the set could be seeded anew with 0.
             path_end(query.root->add_child(1), 1);
             fill(database.root->add_child(0), {{0, 2}});
             fill(database.root->add_child(1), {{0, 1}});
         },
         {}, {}},
        {"a given set is only pruned, never seeded",
         [](OCPTree& query, OCPTree& database) {
             // Graph 1 has the count but was not given, so it stays out; 8 was given but has no
             // entry, so it goes.
             path_end(query.root->add_child(0), 1);
             fill(database.root->add_child(0), {{1, 1}, {2, 1}, {3, 1}});
         },
         {2, 3, 8}, {2, 3}},
        {"a path counted only for a later query graph keeps every graph with an entry",
         [](OCPTree& query, OCPTree& database) {
             OCPTreeNode* q = query.root->add_child(0);
             q->path_end = true;
             // Query graph 0 has no count here and reads as 0, which even graph 6 with its count
             // of 0 reaches.
             q->graphs_infos[1] = 4;
             fill(database.root->add_child(0), {{5, 1}, {6, 0}});
         },
         {}, {5, 6}},
    };
    for (const Case& c : cases) {
        OCPTree query, database;
        c.build(query, database);
        CandidateSet candidates = c.given;
        // The filter changes this very set, so the result is read from it after the walk, and the
        // set must outlive the filter.
        DefaultOCPTMatchingListener filter(candidates);
        query.match(database, filter);
        EXPECT_EQ(candidates, c.expected) << c.name;
    }
}

TEST(CandidateFilter, SaysToStopWhenNothingReachesTheFirstCount) {
    OCPTree query, database;
    path_end(query.root->add_child(0), 3);
    fill(database.root->add_child(0), {{0, 2}});
    CandidateSet candidates;
    DefaultOCPTMatchingListener filter(candidates);
    // Called without the walk, to see the returned value itself: graph 0 has 2 where 3 are needed.
    EXPECT_FALSE(filter.matched_nodes(*query.root->first_child, *database.root->first_child));
    EXPECT_TRUE(candidates.empty());
}

TEST(CandidateFilter, ReadsTheQueryCountThroughTheSubscript) {
    // The count of graph 0 is read with operator[], which creates it at 0.
    OCPTree query, database;
    OCPTreeNode* q = query.root->add_child(0);
    q->path_end = true;
    q->graphs_infos[1] = 4;
    fill(database.root->add_child(0), {{5, 1}});
    CandidateSet candidates;
    DefaultOCPTMatchingListener filter(candidates);
    query.match(database, filter);
    // Before the walk the node has an entry for graph 1 alone, so this lookup means something only
    // after match().
    EXPECT_EQ(q->graphs_infos.find(0), 0u);
}

}  // namespace
