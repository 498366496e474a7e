#include "consoles/nodesets/nodeset_listener.h"

namespace nodesets {

void MstlGAllPathListener::start_vertex(MstlGNode& node) {
    children_.forget_unless(tree);
    current = children_.child(tree->root, node.label);
    // A declared node's id is its number; a node created only by an edge has
    // id -1, so a traversal from it marks no start node and grows no bitset
    // beyond the graph's declared nodes.
    start_id = node.id;
    count_report();
}

}  // namespace nodesets
