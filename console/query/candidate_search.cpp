/*
 * Filters a database down to candidate graphs by matching the query's path tree against the
 * database's. The query tree is built first, from a reader or from a graph in memory, and
 * `find_candidates` then matches it.
 */
#include "query/candidate_search.h"

#include "indexing/build_driver.h"
#include "indexing/path_limit.h"
#include "paths/counting_listeners.h"
#include "paths/graph_visitor.h"

namespace omvik {

void build_query_tree(GraphReader& reader, OCPTree& query_tree) {
    MstlGOnePathListener listener;
    MstlGraphVisitor visitor(&listener);
    BasicBuildManager<OCPTree, MstlGraphVisitor> manager(query_tree, reader, visitor, kPathLimit);
    manager.run();
}

void build_query_tree(MstlGraph& query_graph, OCPTree& query_tree) {
    MstlGOnePathListener listener;
    // No build manager runs here, so the listener is told its tree and graph number by hand before
    // the walk.
    listener.tree = &query_tree;
    listener.graph_no = 0;
    MstlGraphVisitor visitor(&listener);
    visitor.run_all(query_graph, kPathLimit);
}

CandidateSet find_candidates(OCPTree& query_tree, omvik::MappedIndex* index, OCPTree& database_tree) {
    CandidateSet candidates;
    DefaultOCPTMatchingListener filter(candidates);
    // Without an index the tree is matched as it stands, with no entries loaded on the way.
    if (!index) {
        query_tree.match(database_tree, filter);
        return candidates;
    }
    index->reach(query_tree, database_tree);
    omvik::EntryLoadingListener filter_on_index(*index, filter);
    query_tree.match(database_tree, filter_on_index);
    return candidates;
}

}  // namespace omvik
