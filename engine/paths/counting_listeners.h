#pragma once
// The two listeners of omvik_console: every walk counted (database), or only
// the walks that cannot be extended, marked where they end (query).

#include <set>

#include "engine/indexing/child_lookup.h"
#include "engine/indexing/path_listener_base.h"
#include "engine/paths/ocp_tree.h"

using MstlGPathListener = BasicPathListener<OCPTree>;

class MstlGAllPathListener final : public MstlGPathListener {
public:
    MstlGAllPathListener* clone() override { return new MstlGAllPathListener; }
    void start_vertex(MstlGNode& node) override;
    void discover_vertex(MstlGNode& node) override { discover_vertex(node, 1); }
    void finish_vertex(MstlGNode&) override { current = current->parent; }

    // Counts `walks` identical walks through `node` at once.
    void discover_vertex(MstlGNode& node, uint64_t walks) {
        current = children_.child(current, node.label);
        current->graphs_infos[graph_no] += walks;
    }

private:
    omvik::ChildLookup<OCPTreeNode> children_;
};

class MstlGOnePathListener final : public MstlGPathListener {
public:
    std::set<OCPTreeNode*> inner;  // path positions that had a successor discovered
    std::set<OCPTreeNode*>::iterator found;

    MstlGOnePathListener* clone() override { return new MstlGOnePathListener; }
    void start_vertex(MstlGNode& node) override;
    void discover_vertex(MstlGNode& node) override;
    void finish_vertex(MstlGNode& node) override;
};
