#pragma once
// The commands of omvik_console_nodesets. Each returns whether it succeeded.

#include <cstdint>
#include <string>

namespace nodesets {

// The thread count given on the command line; the build runs on one thread
// whatever it says.
extern int32_t NTHREADS;

// Builds `<db_file>.index` in the node-set layout from the database text
// `db_file` and prints the "Done: " line with the elapsed seconds. False
// when the index could not be written.
bool graph_build(const std::string& db_file);
// This program answers no queries: it touches no file and returns false.
bool graph_find(const std::string& db_file, const std::string& query_file);

}  // namespace nodesets
