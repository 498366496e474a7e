#pragma once
// The path tree of omvik_console: per node, occurrence counts per graph.

#include <istream>
#include <ostream>

#include "engine/indexing/path_tree.h"
#include "engine/paths/graphs_infos.h"

using OCPTreeNode = PathTreeNode<OCPTNGraphsInfos>;

class OCPTreeMatchingListener;
class OCPTreeLoaderListener;
namespace omvik {
class LabelSets;
}

class OCPTree : public PathTree<OCPTNGraphsInfos> {
public:
    // Of a query tree: the sets its labels below every dictionary id stand
    // for (label_sets.h); null when it has none. Not owned.
    const omvik::LabelSets* label_sets = nullptr;

    // Writes the reserved word, then every node record in pre-order.
    static std::ostream& save(std::ostream& out, OCPTree& tree);
    static std::ostream& save(std::ostream& out, OCPTreeNode& node);
    // Reads a tree written by save, replacing the tree's nodes.
    static std::istream& load(std::istream& in, OCPTree& tree, OCPTreeLoaderListener& listener);
    static std::istream& load(std::istream& in, OCPTreeNode& node);

    // Walks this (query) tree and `database_tree` side by side, breadth
    // first, reporting matched and unmatched query nodes to `listener`.
    void match(OCPTree& database_tree, OCPTreeMatchingListener& listener);
};
