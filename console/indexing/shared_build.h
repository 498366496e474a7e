#pragma once
// The index build both console programs run: every graph of a database is
// read and walked into a path tree, which is written as `<db>.index` beside
// the database. `Tree`, `Listener` and `Visitor` are the program's own
// variants; `end_of_phase` runs after set-up, indexing and writing, so a
// program can time them.

#include <fstream>
#include <new>
#include <string>

#include "cli/database_input.h"
#include "indexing/build_driver.h"
#include "indexing/index_writer.h"
#include "indexing/path_limit.h"
#include "indexing/replacing_file.h"
#include "reader/graph_reader.h"
#include "reader/label_map.h"

// "31 M tree nodes", for a message about a tree that grew too large.
template <class Tree>
std::string describe_tree_size(const Tree& tree) {
    uint64_t nodes = count_nodes_below(tree.root);
    return nodes >= 1000000 ? std::to_string(nodes / 1000000) + " M tree nodes" : std::to_string(nodes) + " tree nodes";
}

namespace omvik {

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
        return {"out of memory indexing graph " + std::to_string(manager.graph_no) + " after " + describe_tree_size(tree), {}};
    }
    return {};
}

// Writes the index of `labels` and `tree` as `index_file`, through an
// unnamed temporary flushed and renamed into place (`options` say how). No
// problem, or what went wrong; an earlier index file is then left as it was.
template <class Tree>
Problem write_index_file(const std::string& index_file, LabelMap& labels, Tree& tree,
                         ReplaceOptions options = ReplaceOptions()) {
    try {
        omvik::BasicOMVKIndex<Tree> index(labels, tree);
        return omvik::write_replacing(
            index_file, [&](omvik::OutputBuffer& out) { omvik::write_index(out, index); }, std::move(options));
    } catch (const std::bad_alloc&) {
        return {"out of memory writing it", {}};
    }
}

}  // namespace omvik

// The consoles' build: true when the index was written completely. Running
// out of memory is a failed build like any other: said on standard error,
// nothing written.
template <class Tree, class Listener, class Visitor, class EndOfPhase>
bool build_index(const std::string& db_file, EndOfPhase end_of_phase) {
    const std::string index_file = db_file + ".index";
    std::ifstream db;
    omvik::open_database(db_file, db);
    LabelMap labels;
    GraphReader_gff reader(labels, db);
    Tree tree;
    end_of_phase();

    omvik::Problem problem = omvik::index_graphs<Tree, Listener, Visitor>(reader, tree, [](int32_t) {});
    end_of_phase();
    if (!problem) {
        omvik::report_read_result(db_file, reader);
        problem = omvik::write_index_file(index_file, labels, tree);
    }
    end_of_phase();
    if (problem) omvik::report_index_not_written(index_file, problem.text());
    return !problem;
}
