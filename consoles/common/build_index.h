#pragma once
// The index build both console programs run: every graph of a database is
// read and walked into a path tree, which is written as `<db>.index` beside
// the database. `end_of_phase` runs after set-up, indexing and writing, so a
// program can time them.

#include <fstream>
#include <string>

#include "consoles/common/database_input.h"
#include "engine/indexing/index_build.h"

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
