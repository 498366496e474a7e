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

// True when the index was written completely. Running out of memory is a
// failed build like any other: said on standard error, nothing written.
template <class Tree, class Listener, class Visitor, class EndOfPhase>
bool build_index(const std::string& db_file, EndOfPhase end_of_phase) {
    const std::string index_file = db_file + ".index";
    std::ifstream db;
    open_database(db_file, db);
    LabelMap labels;
    GraphReader_gff reader(labels, db);
    Tree tree;
    end_of_phase();

    Listener listener;
    Visitor visitor(&listener);
    BasicBuildManager<Tree, Visitor> manager(tree, reader, visitor, omvik::kPathLimit);
    std::string problem;
    try {
        manager.run();
    } catch (const std::bad_alloc&) {
        problem = "out of memory indexing graph " + std::to_string(manager.graph_no) + " after " + describe_tree_size(tree);
    }
    end_of_phase();
    if (problem.empty()) {
        report_read_result(db_file, reader);
        try {
            BasicOMVKIndex<Tree> index(labels, tree);
            problem = write_replacing(index_file, [&](OutputBuffer& out) { write_index(out, index); });
        } catch (const std::bad_alloc&) {
            problem = "out of memory writing it";
        }
    }
    end_of_phase();
    if (!problem.empty()) report_index_not_written(index_file, problem);
    return problem.empty();
}
