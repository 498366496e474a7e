#pragma once
// The listener of the node-set build: every report of a label path adds 1
// to the path's count for the current graph and marks the traversal's start
// node in the path's start-node bitset.

#include "consoles/nodesets/nodeset_tree.h"
#include "engine/indexing/child_lookup.h"
#include "engine/indexing/path_listener_base.h"
#include "engine/reader/mstl_graph.h"

namespace nodesets {

using MstlGPathListener = BasicPathListener<OCPTree>;

class MstlGAllPathListener final : public MstlGPathListener {
public:
    MstlGAllPathListener* clone() override { return new MstlGAllPathListener; }
    // Starts a traversal from `node`: its number becomes the start node.
    void start_vertex(MstlGNode& node) override;
    void discover_vertex(MstlGNode& node) override {
        current = children_.child(current, node.label);
        count_report();
    }
    void finish_vertex(MstlGNode&) override { current = current->parent; }

private:
    // Adds the report to the current path's record for the graph.
    void count_report() {
        OCPTNGraphInfo& info = current->graphs_infos[graph_no];
        // The count is a 4-byte field; wrap like it rather than overflow.
        info.count = static_cast<int32_t>(static_cast<uint32_t>(info.count) + 1u);
        if (start_id >= 0) info.start_nodes.set(static_cast<unsigned long>(start_id), true);
    }

    omvik::ChildLookup<OCPTreeNode> children_;
};

}  // namespace nodesets
