#pragma once
// The listener of the node-set build: every report of a label path adds 1
// to the path's count for the current graph and marks the traversal's start
// node in the path's start-node bitset.

#include "child_lookup.h"
#include "mstl_graph.h"
#include "nodeset_tree.h"
#include "path_listener.h"

namespace nodesets {

using MstlGPathListener = BasicPathListener<OCPTree>;

class MstlGAllPathListener final : public MstlGPathListener {
public:
    MstlGAllPathListener* clone() override { return new MstlGAllPathListener; }
    // Starts a traversal from `node`: its number becomes the start node.
    void start_vertex(MstlGNode& node) override;
    void discover_vertex(MstlGNode& node) override;
    void finish_vertex(MstlGNode&) override { current = current->parent; }

private:
    void count_report();

    ChildLookup<OCPTreeNode> children_;
    OCPTree* children_of_ = nullptr;  // the tree children_ describes
};

}  // namespace nodesets
