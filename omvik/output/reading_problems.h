#pragma once
// What omvik says when a graph file cannot be read to its clean end: the
// graph, the line and what was found there.

#include <cstdint>
#include <string>

#include "engine/reader/graph_reader.h"

namespace omvik {

// 1 + the number of '\n' bytes before byte `offset` of the file `path`.
uint64_t line_at(const std::string& path, uint64_t offset);

// Why `reader`, reading `path`, stopped before the clean end of the file, or
// an empty string when it did not: "graph 3 (line 17) does not begin with a
// '#' header: found 'xx'".
std::string read_stop_problem(const GraphReader_gff& reader, const std::string& path);

}  // namespace omvik
