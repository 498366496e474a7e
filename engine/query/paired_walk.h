#pragma once
// The one walk that pairs the nodes of a query tree with the nodes of a
// database tree that carry the same label path. Both the tree matching and
// the lazy rebuild of a mapped index run it, so the pairs one rebuilds are
// exactly the pairs the other looks at.
//
// Breadth first from the two roots: for each pair (q, d), `on_pair(q, d)`
// runs first (false stops the walk), then `before_children(d)`, then q's
// children are paired with d's by one forward merge of the two ascending
// child lists; a query child without a partner goes to `on_unmatched(c)`
// (false stops the walk). A query child labelled by a set of `sets` (null:
// none) is paired with every child of d whose label the set accepts, so
// that its subtree is walked once per partner; it has no partner when none
// is accepted. The queue entries live on the heap, one per pair.

#include "engine/paths/ocp_tree.h"
#include "engine/query/label_sets.h"
#include "engine/query/tree_matching.h"

namespace omvik {

template <class OnPair, class BeforeChildren, class OnUnmatched>
void walk_paired_trees(OCPTreeNode& query_root, OCPTreeNode& database_root, const LabelSets* sets, OnPair on_pair,
                       BeforeChildren before_children, OnUnmatched on_unmatched) {
    OCPQueueNode* head = new OCPQueueNode(&query_root, &database_root);
    OCPQueueNode* tail = head;
    bool go = true;
    while (head && go) {
        OCPTreeNode* q = head->first;
        OCPTreeNode* d = head->second;
        go = on_pair(*q, *d);
        if (go) before_children(*d);
        OCPTreeNode* c2 = d->first_child;
        for (OCPTreeNode* c1 = q->first_child; c1 && go; c1 = c1->next_sibling) {
            // Sets' labels come first among the children and leave c2 where it is.
            if (sets && sets->is_set(c1->label)) {
                bool paired = false;
                for (OCPTreeNode* c = d->first_child; c; c = c->next_sibling) {
                    if (!sets->accepts(c1->label, c->label)) continue;
                    tail->next = new OCPQueueNode(c1, c);
                    tail = tail->next;
                    paired = true;
                }
                if (!paired) go = on_unmatched(*c1);
                continue;
            }
            while (c2 && c2->label < c1->label) c2 = c2->next_sibling;
            if (c2 && c2->label == c1->label) {
                tail->next = new OCPQueueNode(c1, c2);
                tail = tail->next;
            } else {
                go = on_unmatched(*c1);
            }
        }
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

}  // namespace omvik
