#include <iostream>

#include "commands.h"
#include "graph_visitor.h"
#include "index_build.h"
#include "index_file.h"
#include "ocp_tree.h"
#include "path_listeners.h"
#include "timing.h"

bool graph_build(const std::string& db_file) {
    std::cout << db_file << '\t';
    timeval total = start_time();
    timeval phase = start_time();
    bool written = build_index<OCPTree, MstlGAllPathListener, MstlGraphVisitor>(db_file, [&phase] {
        std::cout << end_time(phase) << '\t';
        phase = start_time();
    });
    std::cout << end_time(total) << '\n';
    return written;
}
