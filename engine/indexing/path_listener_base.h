#pragma once
// Listeners that turn the path visitor's callbacks into path-tree updates.

#include <cstdint>

#include "engine/reader/mstl_graph.h"

// Receives one walk at a time: start_vertex for the walk's first node,
// discover_vertex for each further node, finish_vertex when the walk backs
// up from a node. `Tree` is the path tree being filled.
template <class Tree>
class BasicPathListener {
public:
    using TreeNode = typename Tree::Node;

    Tree* tree = nullptr;
    int32_t start_id = -1;
    TreeNode* current = nullptr;
    int32_t graph_no = -1;

    virtual BasicPathListener* clone() = 0;
    virtual void start_vertex(MstlGNode& node) = 0;
    virtual void discover_vertex(MstlGNode& node) = 0;
    virtual void finish_vertex(MstlGNode& node) = 0;

protected:
    BasicPathListener() = default;
    ~BasicPathListener() = default;
};
