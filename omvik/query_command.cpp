// omvik query: every graph of every query file answered in turn, as records
// on standard output.

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "cli/input_file.h"
#include "commands.h"
#include "database_part.h"
#include "database_source.h"
#include "exit_status.h"
#include "fd_target.h"
#include "human_numbers.h"
#include "indexing/replacing_file.h"
#include "json_text.h"
#include "query_files.h"
#include "query_inputs.h"
#include "query_runner.h"
#include "reporter.h"
#include "sharded_commands.h"

namespace omvik {

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed seconds with their fraction: 1500 milliseconds give 1.5.
double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The narrowest answer asked for wins: total goes before count, count before graphs, and with none
// of them set the matches themselves are written.
ResultMode mode_of(const QueryOptions& options) {
    if (options.total) return ResultMode::total;
    if (options.count) return ResultMode::count;
    if (options.graphs) return ResultMode::graphs;
    return ResultMode::matches;
}

// Written through a temporary file renamed into place, so that a failed run
// leaves any earlier file whole.
ReplaceOptions output_file_options() {
    ReplaceOptions options;
    options.durable = false;
    options.regular_target_only = true;
    return options;
}

}  // namespace

// Goes from the cheapest refusal to the dearest work: a sharded database is handed on at once,
// then the database, the queries and the output files must each open before anything is searched.
// Files are committed only after the whole answer has succeeded.
int run_query(const QueryOptions& asked) {
    if (is_sharded(asked)) return run_sharded_query(asked);
    const std::optional<QueryOptions> resolved = with_text_database(asked, Reporter());
    if (!resolved) return ExitStatus::kFailed;
    const QueryOptions& options = *resolved;
    // Declared before the reporter, which keeps a pointer to it, so that it is destroyed after the
    // reporter.
    ProgressLine progress(STDERR_FILENO, options.progress.wanted());
    Reporter report(&progress);
    ExitStatus status;

    // Opened only to learn whether the path can be read as a regular file, and closed again: the
    // loader below takes the path, not this descriptor.
    InputFailure failure;
    int db_check = open_regular_file(options.db, failure);
    if (db_check < 0) {
        report.problem(options.db, failure.detail);
        return ExitStatus::kFailed;
    }
    ::close(db_check);

    // The clock covers the opening of the database alone; reading the queries falls outside the
    // load time given to the runner.
    const Clock::time_point load_start = Clock::now();
    std::unique_ptr<DatabasePart> database = open_database_part(options.db, options, report);
    if (!database) return ExitStatus::kFailed;
    const double load_seconds = seconds_between(load_start, Clock::now());

    // The queries are read against the database's labels, so the database has to be loaded first.
    // They are read before an output file is opened, so a bad query ends the command with no
    // output begun.
    std::vector<QueryGraph> queries;
    if (!read_query_inputs(options, database->labels, report, queries))
        return ExitStatus::kFailed;

    FdTarget standard_output(STDOUT_FILENO);
    std::unique_ptr<ReplacingFile> output_file;
    // Points at standard output unless --output is given; both candidates live in this function,
    // so the pointer stays valid for the buffer below.
    ByteTarget* target = &standard_output;
    if (!options.output.empty()) {
        output_file = std::make_unique<ReplacingFile>(options.output, output_file_options());
        if (!output_file->open()) {
            report.problem(options.output, output_file->problem().text());
            return ExitStatus::kFailed;
        }
        target = output_file.get();
    }
    std::unique_ptr<ReplacingFile> stats_file;
    if (!options.stats.empty()) {
        stats_file = std::make_unique<ReplacingFile>(options.stats, output_file_options());
        if (!stats_file->open()) {
            report.problem(options.stats, stats_file->problem().text());
            return ExitStatus::kFailed;
        }
    }

    // Declared after the targets it writes to, so that it is destroyed before them.
    OutputBuffer out(*target);
    std::unique_ptr<OutputBuffer> stats_out;
    if (stats_file) stats_out = std::make_unique<OutputBuffer>(*stats_file);
    RunSettings settings;
    // Every format text but "jsonl" gives TSV here.
    settings.format = options.format == "jsonl" ? OutputFormat::jsonl : OutputFormat::tsv;
    settings.mode = mode_of(options);
    settings.names = options.names;
    settings.unique = options.unique;
    settings.strict = options.strict;
    settings.max_per_graph = options.max_per_graph;
    settings.limit = options.limit;
    settings.timeout = options.timeout;
    settings.threads = options.threads;
    settings.load_seconds = load_seconds;
    // A single part, as the sharded case has already left. The pointers are borrowed: `database`
    // and `queries` must outlive the answer.
    RunInputs inputs{{database.get()}, &queries};
    RunProgress on_progress;
    // Without a progress line the callback stays empty.
    if (options.progress.wanted())
        on_progress = [&](uint64_t verified, uint64_t matches) {
            if (progress.due())
                progress.update(progress_text(verified, 0, 0, verified, matches, progress.elapsed_seconds()));
        };
    const uint64_t matches_so_far = answer_queries(inputs, settings, out, stats_out.get(), report, status, on_progress);
    progress.clear();

    // Flushed before the checks below, since a failed write may show only when the last buffered
    // bytes go out.
    out.flush();
    // A reader that closes the pipe early, as `head` does, is no failure: the status then depends
    // on the matches counted so far. With --output the test does not apply.
    if (!output_file && standard_output.reader_gone())
        return matches_so_far > 0 ? ExitStatus::kFound : ExitStatus::kNotFound;
    // A failed run leaves the files it would have replaced as they were.
    if (status.code() == ExitStatus::kFailed) return ExitStatus::kFailed;
    if (!out.ok()) {
        const std::string what = output_file ? output_file->problem().text() : standard_output.error();
        report.problem(options.output.empty() ? "standard output" : options.output, what.empty() ? "cannot write it" : what);
        return ExitStatus::kFailed;
    }
    if (output_file && !output_file->commit()) {
        report.problem(options.output, output_file->problem().text());
        return ExitStatus::kFailed;
    }
    // The stats file is put in place last, once the answer itself stands.
    if (stats_out) {
        bool written = stats_out->flush();
        // The flush result is kept first because the buffer is released here, before the file
        // under it is committed.
        stats_out.reset();
        if (!written || !stats_file->commit()) {
            report.problem(options.stats, stats_file->problem() ? stats_file->problem().text() : "cannot write it");
            return ExitStatus::kFailed;
        }
    }
    return status.code();
}

}  // namespace omvik
