#pragma once
// The path tree of the node-set build and the index written from it: the
// shared trie and index layout, with per graph a count and a start-node
// bitset. This tree is only written, never read back.

#include "indexing/index_writer.h"
#include "indexing/path_tree.h"
#include "start_node_records.h"

namespace nodesets {

using OCPTreeNode = PathTreeNode<OCPTNGraphsInfos>;
using OCPTree = PathTree<OCPTNGraphsInfos>;
using OMVKIndex = omvik::BasicOMVKIndex<OCPTree>;

}  // namespace nodesets
