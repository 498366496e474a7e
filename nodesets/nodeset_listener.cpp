#include "nodeset_listener.h"

namespace nodesets {

void MstlGAllPathListener::start_vertex(MstlGNode& node) {
    if (children_of_ != tree) {
        children_.clear();
        children_of_ = tree;
    }
    current = children_.child(tree->root, node.label);
    // A declared node's id is its number; a node created only by an edge has
    // id -1, so a traversal from it marks no start node and grows no bitset
    // beyond the graph's declared nodes.
    start_id = node.id;
    count_report();
}

void MstlGAllPathListener::discover_vertex(MstlGNode& node) {
    current = children_.child(current, node.label);
    count_report();
}

void MstlGAllPathListener::count_report() {
    OCPTNGraphInfo& info = current->graphs_infos[graph_no];
    // The count is a 4-byte field; wrap like it rather than overflow.
    info.count = static_cast<int32_t>(static_cast<uint32_t>(info.count) + 1u);
    if (start_id >= 0) info.start_nodes.set(static_cast<unsigned long>(start_id), true);
}

}  // namespace nodesets
