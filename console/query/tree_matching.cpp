/*
 * Walks the query's and the database's path trees together, breadth first, to narrow down which
 * graphs can contain the query. OCPTree::match queues pairs of nodes reached by the same labels
 * and tells the listener of pairs that end a query path and of query children without a partner.
 * The default listener keeps the graphs that hold each path often enough, and its false ends the
 * walk.
 */
#include "query/tree_matching.h"

void OCPTree::match(OCPTree& database_tree, OCPTreeMatchingListener& listener) {
    OCPQueueNode* head = new OCPQueueNode(root, database_tree.root);
    OCPQueueNode* tail = head;
    bool go = true;
    while (head && go) {
        OCPTreeNode* q = head->first;
        OCPTreeNode* d = head->second;
        if (q->path_end) go = listener.matched_nodes(*q, *d);
        // Both child lists ascend, so pairing children is one forward merge.
        OCPTreeNode* c2 = d->first_child;
        // c2 is never moved back. Query labels 2, 5 against 1, 2, 4, 5 skip 1, pair 2, skip 2 and
        // 4, then pair 5.
        for (OCPTreeNode* c1 = q->first_child; c1 && go; c1 = c1->next_sibling) {
            while (c2 && c2->label < c1->label) c2 = c2->next_sibling;
            if (c2 && c2->label == c1->label) {
                tail->next = new OCPQueueNode(c1, c2);
                tail = tail->next;
            } else {
                go = listener.unmatched_node(*c1);
            }
        }
        // Freed only after its children are queued: with one pair in the queue, tail is this very
        // node.
        OCPQueueNode* done = head;
        head = head->next;
        delete done;
    }
    while (head) {
        OCPQueueNode* done = head;
        head = head->next;
        delete done;
    }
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
    std::size_t at = infos.find(*position);
    // A graph missing from this path's entries is dropped, whatever the query's count.
    if (at == infos.size()) return false;
    return infos.count(at) >= query_node.graphs_infos[0];
}

bool DefaultOCPTMatchingListener::matched_nodes(OCPTreeNode& query_node, OCPTreeNode& database_node) {
    // Empty means the first path, since a later emptying returns false and ends the walk. With a
    // query count of 2, graphs 3, 5, 9 holding 1, 2, 4 leave 5 and 9.
    if (candidates.empty()) prune_rule_1(query_node, database_node);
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
