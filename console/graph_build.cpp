#include <fstream>
#include <iostream>

#include "build_manager.h"
#include "commands.h"
#include "database_input.h"
#include "graph_reader.h"
#include "graph_visitor.h"
#include "index_file.h"
#include "label_map.h"
#include "ocp_tree.h"
#include "path_listeners.h"
#include "replacing_file.h"
#include "timing.h"

using BuildManager = BasicBuildManager<OCPTree, MstlGraphVisitor>;

bool graph_build(const std::string& db_file) {
    std::cout << db_file << '\t';
    timeval total = start_time();
    timeval phase = start_time();

    std::ifstream db;
    open_database(db_file, db);
    LabelMap labels;
    GraphReader_gff reader(labels, db);
    OCPTree tree;
    std::cout << end_time(phase) << '\t';

    phase = start_time();
    MstlGAllPathListener listener;
    MstlGraphVisitor visitor(&listener);
    BuildManager manager(tree, reader, visitor, 4);
    manager.run();
    std::cout << end_time(phase) << '\t';
    report_read_result(db_file, reader);

    phase = start_time();
    OMVKIndex index(labels, tree);
    const std::string index_file = db_file + ".index";
    std::string problem = write_replacing(index_file, [&](OutputBuffer& out) { write_index(out, index); });
    std::cout << end_time(phase) << '\t';
    if (!problem.empty()) report_index_not_written(index_file, problem);

    std::cout << end_time(total) << '\n';
    return problem.empty();
}
