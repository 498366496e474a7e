#include <fstream>
#include <iostream>

#include "build_manager.h"
#include "database_input.h"
#include "graph_reader.h"
#include "label_map.h"
#include "nodeset_commands.h"
#include "nodeset_listener.h"
#include "nodeset_tree.h"
#include "nodeset_visitor.h"
#include "replacing_file.h"
#include "timing.h"

namespace nodesets {

using BuildManager = BasicBuildManager<OCPTree, MstlGraphVisitor>;

bool graph_build(const std::string& db_file) {
    timeval start = start_time();

    std::ifstream db;
    open_database(db_file, db);
    LabelMap labels;
    GraphReader_gff reader(labels, db);
    OCPTree tree;
    MstlGAllPathListener listener;
    MstlGraphVisitor visitor(&listener);
    BuildManager manager(tree, reader, visitor, 4);
    manager.run();
    report_read_result(db_file, reader);

    OMVKIndex index(labels, tree);
    const std::string index_file = db_file + ".index";
    std::string problem = write_replacing(index_file, [&](OutputBuffer& out) { write_index(out, index); });
    if (!problem.empty()) report_index_not_written(index_file, problem);

    std::cout << "Done: " << end_time(start) << "\n";
    return problem.empty();
}

}  // namespace nodesets
