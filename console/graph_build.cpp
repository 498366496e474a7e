/*
 * Runs the shared index build with the console's own tree, listener and visitor, timing it through
 * a callback.
 */
#include <iostream>

#include "cli/timing.h"
#include "commands.h"
#include "indexing/shared_build.h"
#include "paths/counting_listeners.h"
#include "paths/graph_visitor.h"
#include "paths/index_streams.h"
#include "paths/ocp_tree.h"

bool graph_build(const std::string& db_file) {
    std::cout << db_file << '\t';
    timeval total = start_time();
    timeval phase = start_time();
    bool written = build_index<OCPTree, MstlGAllPathListener, MstlGraphVisitor>(db_file, [&phase] {
        std::cout << end_time(phase) << '\t';
        // Restarted through the reference capture, so the next column covers its own phase alone.
        phase = start_time();
    });
    // Printed whether or not the index was written, so the line is ended either way.
    std::cout << end_time(total) << '\n';
    return written;
}
