/*
 * Turns the walk's nested callbacks into moves of current through the path tree, one child down on
 * start and discover, one parent up on finish.
 */
#include "engine/paths/counting_listeners.h"

void MstlGAllPathListener::start_vertex(MstlGNode& node) {
    children_.forget_unless(tree);
    current = children_.child(tree->root, node.label);
    start_id = node.id;
    current->graphs_infos[graph_no] += 1;
}

void MstlGOnePathListener::start_vertex(MstlGNode& node) {
    inner.clear();
    current = tree->root->add_child(node.label);
    start_id = node.id;
}

void MstlGOnePathListener::discover_vertex(MstlGNode& node) {
    inner.insert(current);
    current = current->add_child(node.label);
}

void MstlGOnePathListener::finish_vertex(MstlGNode&) {
    found = inner.find(current);
    // On a longest walk A-B-C, A and B are in inner, so only C is counted.
    if (found == inner.end()) {
        current->path_end = true;
        current->graphs_infos[graph_no] += 1;
    } else {
        inner.erase(found);
    }
    current = current->parent;
}
