#pragma once
// The two commands of omvik_console. Each prints its tab-separated timing
// line on standard output and returns whether it ran to its end.

#include <string>

// Builds `<db_file>.index` from the database text `db_file`.
bool graph_build(const std::string& db_file);
// Answers the query in `query_file` against `db_file` and its index.
bool graph_find(const std::string& db_file, const std::string& query_file);
