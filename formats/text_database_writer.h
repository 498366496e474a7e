#pragma once
// Writing graphs in the database text format (README.md, "Database and
// query text format"), laid out one item a line as omvik's sample databases
// are: "#name", the node count, the labels on one line separated by single
// spaces, the edge count, then one "u v" line per edge.

#include <string>

#include "formats/graph_record.h"

namespace omvik {

// Appends `graph` to `out`. A graph without nodes cannot be written (its node
// count of 0 would end the reading of the whole file): false, and nothing is
// appended. Precondition: the name and labels are tokens (escaped), the
// labels not empty.
bool append_text_graph(std::string& out, const GraphRecord& graph);

}  // namespace omvik
