#pragma once
// Opening a database for a build and telling the user, on standard error,
// when its graphs could not all be read.

#include <fstream>
#include <string>

#include "engine/reader/graph_reader.h"

namespace omvik {

// Opens `db_file` for reading; reports when it cannot be opened or is not a
// regular file (the build then indexes no graph).
void open_database(const std::string& db_file, std::ifstream& in);

// After a build has read the database through `reader`: reports a graph cut
// short by the end of the data, and a read that stopped before the end.
void report_read_result(const std::string& db_file, const GraphReader_gff& reader);

// Reports that the index file could not be written, with `problem` saying why.
void report_index_not_written(const std::string& index_file, const std::string& problem);

}  // namespace omvik
