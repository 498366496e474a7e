#pragma once
// The console's labelled graph: node number -> node with label id and the
// numbers of its out- and in-neighbours. Ordered containers keep every walk
// over nodes and neighbours in ascending node number.

#include <map>
#include <set>

#include "engine/reader/node_pool.h"

struct MstlGNode {
    using NeighbourSet = std::set<int, std::less<int>, omvik::NodePool<int>>;

    int id = -1;     // the node's number; -1 for a node created only by an edge
    int label = -1;  // the label id; -1 for a node created only by an edge
    NeighbourSet out_neigh;
    NeighbourSet in_neigh;

    MstlGNode() = default;
    MstlGNode(int number, int label_id) : id(number), label(label_id) {}
};

class MstlGraph {
public:
    int graph_no;
    std::map<int, MstlGNode, std::less<int>, omvik::NodePool<std::pair<const int, MstlGNode>>> nodes;

    explicit MstlGraph(int number) : graph_no(number) {}

    // Stores a fresh node under `number`, replacing any node already there
    // (label and both neighbour sets); edges other nodes hold towards it stay.
    MstlGNode& insertNode(int number, int label);
    // Appends a node numbered by the current node count.
    MstlGNode& insertNode(int label);
    // Adds the directed edge a->b; a missing end is created as a default node.
    void insertEdge(int a, int b);

    // Whether the node numbers are exactly 0..n-1, so that a node's number is
    // also its position in ascending order (true of every graph whose edges
    // name only declared nodes).
    bool numbered_densely() const {
        return nodes.empty() || (nodes.begin()->first == 0 && nodes.rbegin()->first == static_cast<int>(nodes.size()) - 1);
    }
};
