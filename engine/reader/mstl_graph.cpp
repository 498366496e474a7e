/*
 * Fills the node map; an edge is recorded at both its ends.
 */
#include "engine/reader/mstl_graph.h"

MstlGNode& MstlGraph::insertNode(int number, int label) {
    MstlGNode& node = nodes[number];
    node = MstlGNode(number, label);
    return node;
}

MstlGNode& MstlGraph::insertNode(int label) {
    // The count is sure to be unused only while nodes are numbered 0..n-1.
    return insertNode(static_cast<int>(nodes.size()), label);
}

void MstlGraph::insertEdge(int a, int b) {
    nodes[a].out_neigh.insert(b);
    nodes[b].in_neigh.insert(a);
}
