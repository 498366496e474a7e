#pragma once
// The tree section of an index written from several threads' trees at once:
// the trees are merged on the fly, node by node, into the tree one thread
// would have built from all their graphs, and the merged tree is written by
// several threads, each filling its own stretches of the file.

#include <cstdint>
#include <vector>

#include "engine/indexing/record_places.h"
#include "engine/io/problem.h"
#include "engine/io/replacing_file.h"

namespace omvik {

// A tree of one thread, frozen, with the global id of each of that
// thread's own label ids. No graph is in two trees.
struct ThreadTree {
    const unsigned char* root;                 // of a FrozenTree
    const std::vector<int32_t>* global_label;  // by the thread's own label id
};

// Writes every node record of the merged tree of `trees` (at least one) in
// pre-order into `file`, the first at `offset`, with up to `threads`
// threads. Fills `records` with where each record went and how far its
// subtree reaches, as a sidecar keeps them; `paths` is the merged nodes
// below the root. No problem, or why the file could not be written (out of
// memory among others).
Problem write_merged_tree(ReplacingFile& file, uint64_t offset, const std::vector<ThreadTree>& trees, unsigned threads,
                          std::vector<IndexRecord>& records, uint64_t& paths);

}  // namespace omvik
