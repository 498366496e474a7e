#pragma once
// Writing graphs in the format of the subgraph-search benchmark sets
// ("gspan"): "t # <id>", one "v <i> <label>" line per node in order, one
// "e <u> <v> 0" line per edge with u <= v (0: edges carry no label here),
// and "t # -1" at the end of the file.

#include <cstdint>
#include <string>

#include "formats/graph_record.h"

namespace omvik {

// Appends `graph` to `out`, its id its name, or `position` when the name is
// empty. A graph without nodes cannot be written (gspan readers take a graph
// without nodes for a broken one): false, and nothing is appended.
// Precondition: the name and labels are tokens (escaped), the labels not empty.
bool append_gspan_graph(std::string& out, const GraphRecord& graph, uint64_t position);

// Appends the line that ends a gspan file.
void append_gspan_end(std::string& out);

}  // namespace omvik
