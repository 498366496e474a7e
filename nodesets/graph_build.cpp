/*
 * Runs the shared index build over the node-set tree, listener and visitor, and times it.
 */
#include <iostream>

#include "cli/timing.h"
#include "indexing/shared_build.h"
#include "nodeset_commands.h"
#include "nodeset_listener.h"
#include "nodeset_tree.h"
#include "nodeset_visitor.h"

namespace nodesets {

bool graph_build(const std::string& db_file) {
    timeval start = start_time();
    bool written = build_index<OCPTree, MstlGAllPathListener, MstlGraphVisitor>(db_file, [] {});
    // Printed on failure too; only the returned value tells the two apart.
    std::cout << "Done: " << end_time(start) << "\n";
    return written;
}

}  // namespace nodesets
