/*
 * Runs the paired walk over two trees and narrows a set of graph numbers as pairs arrive. The walk
 * stops as soon as the set is empty, so an empty set at a matched pair means that nothing has
 * seeded it yet.
 */
#include "engine/query/tree_matching.h"

#include "engine/query/paired_walk.h"

// A query node that ends no counted path passes without a call to the listener, and the walk goes
// on to its children.
void OCPTree::match(OCPTree& database_tree, OCPTreeMatchingListener& listener) {
    omvik::walk_paired_trees(
        *root, *database_tree.root, label_sets,
        [&](OCPTreeNode& q, OCPTreeNode& d) { return !q.path_end || listener.matched_nodes(q, d); },
        [](OCPTreeNode&) {}, [&](OCPTreeNode& q) { return listener.unmatched_node(q); });
}

bool DefaultOCPTMatchingListener::prune_rule_1(OCPTreeNode& query_node, OCPTreeNode& database_node) {
    const uint64_t query_count = query_node.graphs_infos[0];
    const std::size_t before = candidates.size();
    const OCPTNGraphsInfos& infos = database_node.graphs_infos;
    for (std::size_t i = 0; i < infos.size(); ++i)
        if (infos.count(i) >= query_count) candidates.insert(candidates.end(), infos.graph(i));
    return candidates.size() != before;
}

bool DefaultOCPTMatchingListener::prune_rule_1(OCPTreeNode& query_node, OCPTreeNode& database_node,
                                               CandidateSet::const_iterator position) {
    const OCPTNGraphsInfos& infos = database_node.graphs_infos;
    // A graph without an entry here lacks the path, so it fails whatever the query count.
    std::size_t at = infos.find(*position);
    if (at == infos.size()) return false;
    return infos.count(at) >= query_node.graphs_infos[0];
}

bool DefaultOCPTMatchingListener::matched_nodes(OCPTreeNode& query_node, OCPTreeNode& database_node) {
    if (candidates.empty()) prune_rule_1(query_node, database_node);
    // Erasing hands back the next position, which keeps the loop valid. With a query count of 2,
    // entries of graph 1 three times, graph 4 once and graph 7 twice seed {1, 7}; a later path
    // held by graph 1 alone leaves {1}.
    for (auto position = candidates.begin(); position != candidates.end();) {
        if (prune_rule_1(query_node, database_node, position))
            ++position;
        else
            position = candidates.erase(position);
    }
    return !candidates.empty();
}

bool DefaultOCPTMatchingListener::unmatched_node(OCPTreeNode&) {
    candidates.clear();
    return false;
}
