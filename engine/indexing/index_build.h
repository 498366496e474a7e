#pragma once
// An index build: every graph of a database read and walked into a path
// tree, and the tree written as an index file. `Tree`, `Listener` and
// `Visitor` are the program's own variants.

#include <new>
#include <string>

#include "engine/indexing/build_driver.h"
#include "engine/indexing/index_writer.h"
#include "engine/indexing/path_limit.h"
#include "engine/io/replacing_file.h"
#include "engine/reader/graph_reader.h"
#include "engine/reader/label_map.h"

namespace omvik {

// What a build that ran out of memory says: "out of memory indexing graph 3
// after 31 M tree nodes", `nodes` being its tree's (or trees') size.
inline Problem out_of_memory_indexing(int32_t graph_no, uint64_t nodes) {
    const std::string size =
        nodes >= 1000000 ? std::to_string(nodes / 1000000) + " M tree nodes" : std::to_string(nodes) + " tree nodes";
    return {"out of memory indexing graph " + std::to_string(graph_no) + " after " + size, {}};
}

// Reads every graph `reader` delivers into `tree`, walked with the program's
// `Listener` and `Visitor`; `indexed(graph_no)` runs after each graph. No
// problem, or what ran out ("out of memory indexing graph 3 after 31 M tree
// nodes"); the tree then holds what was indexed before.
template <class Tree, class Listener, class Visitor, class Indexed>
Problem index_graphs(GraphReader& reader, Tree& tree, Indexed indexed) {
    Listener listener;
    Visitor visitor(&listener);
    BasicBuildManager<Tree, Visitor> manager(tree, reader, visitor, kPathLimit);
    try {
        manager.run(indexed);
    } catch (const std::bad_alloc&) {
        return out_of_memory_indexing(manager.graph_no, count_nodes_below(tree.root));
    }
    return {};
}

// Writes the index of `labels` and `tree` as `index_file`, through an
// unnamed temporary flushed and renamed into place (`options` say how). No
// problem, or what went wrong; an earlier index file is then left as it was.
// `places`, when given, notes where each record went (see write_index).
template <class Tree>
Problem write_index_file(const std::string& index_file, LabelMap& labels, Tree& tree,
                         ReplaceOptions options = ReplaceOptions(), PreorderPlaces* places = nullptr) {
    try {
        omvik::BasicOMVKIndex<Tree> index(labels, tree);
        return omvik::write_replacing(
            index_file, [&](omvik::OutputBuffer& out) { omvik::write_index(out, index, places); }, std::move(options));
    } catch (const std::bad_alloc&) {
        return {"out of memory writing it", {}};
    }
}

}  // namespace omvik
