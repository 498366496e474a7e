/*
 * Turns failures to open, read or write during an index build into messages for the user; none of
 * these functions returns a status.
 */
#include "consoles/common/database_input.h"

#include "consoles/common/diagnostics.h"
#include "engine/io/input_file.h"
#include "engine/io/problem.h"

namespace omvik {

namespace {
std::string database_error(const std::string& db_file, const std::string& what) {
    return omvik::reading_error("database", db_file, what);
}
}  // namespace

void open_database(const std::string& db_file, std::ifstream& in) {
    InputFailure failure;
    // On failure the caller is not told: it goes on with a stream that yields no graphs.
    if (open_regular_input(db_file, in, failure)) return;
    std::string what = failure.kind == InputFailure::Kind::not_regular ? failure.detail : "cannot open it (" + failure.detail + ")";
    report_problem(database_error(db_file, what + "; the index holds no graphs"));
}

void report_read_result(const std::string& db_file, const GraphReader_gff& reader) {
    // Tested apart from the stop reason, because a graph cut short is still indexed, unlike those
    // the switch reports.
    if (reader.cut_short_graph() >= 0) {
        std::string n = std::to_string(reader.cut_short_graph());
        report_problem(database_error(db_file, "graph " + n + " is cut short by the end of the file (" +
                                                   describe(ReadStop::cut_at_end) + "); it is indexed as far as it was read"));
    }
    switch (reader.last_stop()) {
        case ReadStop::no_header:
        case ReadStop::zero_node_count:
        case ReadStop::data_ended: {
            // With next_graph at 12, the message names graph 12 and says that 12 and later are not
            // in the index.
            std::string n = std::to_string(reader.next_graph);
            report_problem(database_error(db_file, "reading stopped at graph " + n + " (" + describe(reader.last_stop()) +
                                                       "); graphs from " + n + " on are not in the index"));
            break;
        }
        default:
            break;
    }
}

void report_index_not_written(const std::string& index_file, const std::string& problem) {
    // The promise about an earlier file holds only while the index writer replaces it after the
    // new one is complete.
    report_problem("Error writing index '" + index_file + "': " + problem +
                   "; no index was written and any earlier index file is left untouched");
}

}  // namespace omvik
