/*
 * Times one node-set index build as a whole and prints the elapsed time even when the build fails.
 */
#include <iostream>

#include "consoles/common/build_index.h"
#include "consoles/common/timing.h"
#include "consoles/nodesets/nodeset_commands.h"
#include "consoles/nodesets/nodeset_listener.h"
#include "consoles/nodesets/nodeset_tree.h"
#include "consoles/nodesets/nodeset_visitor.h"

namespace nodesets {

bool graph_build(const std::string& db_file) {
    timeval start = start_time();
    // Inside this namespace the three type names mean the node-set versions; the empty callback
    // prints no phase times.
    bool written = build_index<OCPTree, MstlGAllPathListener, MstlGraphVisitor>(db_file, [] {});
    std::cout << "Done: " << end_time(start) << "\n";
    return written;
}

}  // namespace nodesets
