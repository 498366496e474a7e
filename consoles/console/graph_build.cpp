/*
 * Runs the index build under two clocks and prints the timings as columns after the database name.
 */
#include <iostream>

#include "consoles/common/build_index.h"
#include "consoles/common/timing.h"
#include "consoles/console/commands.h"
#include "engine/paths/counting_listeners.h"
#include "engine/paths/graph_visitor.h"
#include "engine/paths/index_streams.h"
#include "engine/paths/ocp_tree.h"

bool graph_build(const std::string& db_file) {
    std::cout << db_file << '\t';
    timeval total = start_time();
    timeval phase = start_time();
    // Each call closes one phase column and restarts only `phase`, so `total` still spans the
    // whole build.
    bool written = build_index<OCPTree, MstlGAllPathListener, MstlGraphVisitor>(db_file, [&phase] {
        std::cout << end_time(phase) << '\t';
        phase = start_time();
    });
    std::cout << end_time(total) << '\n';
    return written;
}
