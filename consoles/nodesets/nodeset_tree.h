#pragma once
// The path tree of the node-set build and the index written from it: the
// shared trie and index layout, with per graph a count and a start-node
// bitset. This tree is only written, never read back.

#include "consoles/nodesets/start_node_records.h"
#include "engine/indexing/index_writer.h"
#include "engine/indexing/path_tree.h"

namespace nodesets {

using OCPTreeNode = PathTreeNode<OCPTNGraphsInfos>;
using OCPTree = PathTree<OCPTNGraphsInfos>;
using OMVKIndex = omvik::BasicOMVKIndex<OCPTree>;

}  // namespace nodesets
