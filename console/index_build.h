#pragma once
// The index build both console programs run: every graph of a database is
// read and walked into a path tree, which is written as `<db>.index` beside
// the database. `Tree`, `Listener` and `Visitor` are the program's own
// variants; `end_of_phase` runs after set-up, indexing and writing, so a
// program can time them.

#include <fstream>
#include <string>

#include "build_manager.h"
#include "database_input.h"
#include "graph_reader.h"
#include "index_format.h"
#include "label_map.h"
#include "replacing_file.h"

// True when the index was written completely.
template <class Tree, class Listener, class Visitor, class EndOfPhase>
bool build_index(const std::string& db_file, EndOfPhase end_of_phase) {
    std::ifstream db;
    open_database(db_file, db);
    LabelMap labels;
    GraphReader_gff reader(labels, db);
    Tree tree;
    end_of_phase();

    Listener listener;
    Visitor visitor(&listener);
    BasicBuildManager<Tree, Visitor> manager(tree, reader, visitor, 4);
    manager.run();
    end_of_phase();
    report_read_result(db_file, reader);

    BasicOMVKIndex<Tree> index(labels, tree);
    const std::string index_file = db_file + ".index";
    std::string problem = write_replacing(index_file, [&](OutputBuffer& out) { write_index(out, index); });
    end_of_phase();
    if (!problem.empty()) report_index_not_written(index_file, problem);
    return problem.empty();
}
