// omvik query: every graph of every query file answered in turn, as records
// on standard output.

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/input_file.h"
#include "engine/io/same_file.h"
#include "omvik/commands/sharded_commands.h"
#include "omvik/convert/database_source.h"
#include "omvik/options.h"
#include "omvik/output/elapsed_seconds.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/reporter.h"
#include "omvik/query/answer_over_parts.h"
#include "omvik/query/database_part.h"

namespace omvik {

namespace {

// Says and returns true when -o or --stats would be written over a file the
// command reads, or over each other.
bool output_over_input(const QueryOptions& options, const Reporter& report) {
    std::vector<std::pair<std::string, std::string>> inputs = {{options.db, "the database"}};
    // "-" names no file that an output could overwrite.
    for (const std::string& file : options.query_files)
        if (file != "-") inputs.emplace_back(file, "a query file");
    // The database and the query files are compared with each output in turn; an output not asked
    // for is empty and skipped.
    for (const std::string* output : {&options.output, &options.stats}) {
        if (output->empty()) continue;
        for (const auto& [input, what] : inputs) {
            if (same_file(*output, input)) {
                report.problem(*output, "is " + what + " of this query; write the results to another file");
                return true;
            }
        }
        // Once it has passed, -o joins the list, so the second round compares --stats with it as
        // well. It is added after the inner loop because growing the vector would invalidate the
        // references that loop holds.
        inputs.emplace_back(*output, output == &options.output ? "the output (-o)" : "the --stats file");
    }
    return false;
}

}  // namespace

int run_query(const QueryOptions& asked) {
    // Comes before the sharded branch and before any conversion, so both ways of answering are
    // covered and nothing has been written when it refuses.
    if (output_over_input(asked, Reporter())) return ExitStatus::kFailed;
    if (is_sharded(asked)) return run_sharded_query(asked);
    const std::optional<QueryOptions> resolved = with_text_database(asked, Reporter());
    if (!resolved) return ExitStatus::kFailed;
    const QueryOptions& options = *resolved;
    // Declared before `report`, which keeps a pointer to it, and so destroyed after it.
    ProgressLine progress(STDERR_FILENO, options.progress.wanted());
    Reporter report(&progress);

    InputFailure failure;
    // Opened and closed again just to refuse an unreadable database by name, before the load is
    // timed.
    int db_check = open_regular_file(options.db, failure);
    if (db_check < 0) {
        report.problem(options.db, failure.detail);
        return ExitStatus::kFailed;
    }
    ::close(db_check);

    // Started after any conversion, so the load time handed on covers opening the part and not
    // converting the database.
    const Clock::time_point load_start = Clock::now();
    std::vector<std::unique_ptr<DatabasePart>> parts;
    parts.push_back(open_database_part(options.db, options, report));
    if (!parts[0]) return ExitStatus::kFailed;
    // One database is answered as a list of one part. The source is recorded from `asked`, as the
    // resolved options may name a converted database instead.
    const int status = answer_over_parts(options, parts, seconds_between(load_start, Clock::now()), progress, report,
                                         {record_source(asked.db, asked.source)});
    // `parts` is given away here, so the answering must be over and its status kept first.
    leave_to_exit(std::move(parts));
    return status;
}

}  // namespace omvik
