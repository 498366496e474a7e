/*
 * The constant false makes main print its failure message for -f.
 */
#include "consoles/nodesets/nodeset_commands.h"

namespace nodesets {

bool graph_find(const std::string&, const std::string&) { return false; }

}  // namespace nodesets
