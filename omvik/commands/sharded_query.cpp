// omvik query over a manifest: the answer of the whole collection (the
// records of the database it was cut from, byte for byte), the answer of
// one shard (--shard I), each shard's answer written for omvik merge
// (--run NAME), or the shards' commands (--plan).

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

#include "omvik/commands/sharded_commands.h"
#include "omvik/output/answer_output.h"
#include "omvik/output/elapsed_seconds.h"
#include "engine/io/problem.h"
#include "omvik/output/exit_status.h"
#include "omvik/query/answer_over_parts.h"
#include "omvik/query/query_inputs.h"
#include "omvik/query/query_runner.h"
#include "omvik/query/query_settings.h"
#include "omvik/shards/command_plan.h"
#include "omvik/shards/run_identity.h"
#include "omvik/shards/shard_results.h"
#include "omvik/shards/sharded_database.h"
#include "omvik/shards/shell_quote.h"

namespace omvik {

namespace {

// The options a shard's command passes on: those that shape its records,
// and how it runs.
void add_query_options(const QueryOptions& options, ShellLine& line) {
    for (const auto& [option, value] : record_options(options)) {
        line.word(option);
        if (!value.empty()) line.value(value);
    }
    if (options.build) line.word("--build");
    if (options.jobs_given) line.word("--jobs").value(std::to_string(options.threads));
    if (options.progress.quiet) line.word("--quiet");
}

// The plan, once every shard stands as the manifest records it: a touched
// shard fails here rather than in a task far away.
int print_query_plan(const QueryOptions& options, const Manifest& manifest, const std::string& run,
                     const Reporter& report) {
    std::vector<std::size_t> every;
    select_shards(manifest, -1, report, every);
    if (!check_shard_counts(manifest, every, report)) return ExitStatus::kFailed;
    const std::vector<ShellLine> lines = shard_plan_lines(manifest, "query", [&](ShellLine& line) {
        line.word("--run").value(run);
        add_query_options(options, line);
        for (const std::string& file : options.query_files) line.value(absolute_path(file));
    });
    const int status = print_plan(lines, report);
    if (status == ExitStatus::kFound && !options.progress.quiet)
        report.note("then merge with: " + ShellLine()
                                              .value(this_program())
                                              .word("merge")
                                              .value(absolute_path(manifest.path))
                                              .word("--run")
                                              .value(run)
                                              .text());
    return status;
}

// DIR/runs/NAME made where it is not there yet (another shard's task may
// have made it); false after saying why it cannot be, when `report`.
bool make_run_folder(const Manifest& manifest, const std::string& run, const Reporter* report) {
    for (const std::string& folder : {runs_folder(manifest), runs_folder(manifest) + "/" + run}) {
        if (::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) continue;
        if (report) report->problem(folder, Problem::from_errno("cannot create the folder").text());
        return false;
    }
    return true;
}

// Leaves the mark of a failed task beside the answers, for the merge to
// say; what failed has been said on the task's standard error.
void mark_failed(const Manifest& manifest, const std::string& run, std::size_t shard) {
    if (!make_run_folder(manifest, run, nullptr)) return;
    ReplaceOptions replace;
    replace.durable = false;
    const std::string text = "omvik query --shard " + std::to_string(shard) + " --run " + run +
                             " failed; its messages are in its standard error\n";
    write_replacing(
        shard_failure_path(manifest, run, shard), [&](OutputBuffer& out) { out.put(text.data(), text.size()); }, replace);
}

// Answers `inputs` (one shard's part) into shard `shard`'s result of the run,
// under `trailer` with its counts, checksum and status filled in; the exit
// status.
int answer_into_result(const Manifest& manifest, std::size_t shard, const RunInputs& inputs, const RunSettings& settings,
                       ShardResultTrailer trailer, const Reporter& report) {
    const std::string path = shard_result_path(manifest, trailer.run, shard);
    if (!make_run_folder(manifest, trailer.run, &report)) return ExitStatus::kFailed;
    // Not flushed to disk: a result a crash spoils has no trailer that fits
    // it, and the merge refuses it by name.
    ReplaceOptions replace;
    replace.durable = false;
    ReplacingFile file(path, replace);
    if (!file.open()) {
        report.problem(path, file.problem().text());
        return ExitStatus::kFailed;
    }
    CountingTarget counted(file);
    std::ostringstream stats_text;
    StreamTarget stats_target(stats_text);
    ExitStatus status;
    bool written = false;
    {
        OutputBuffer records(counted);
        OutputBuffer stats(stats_target);
        answer_queries(inputs, settings, records, &stats, report, status, {});
        written = records.flush() && stats.flush();
    }
    if (status.code() == ExitStatus::kFailed) return ExitStatus::kFailed;
    trailer.records = counted.lines();
    trailer.record_bytes = counted.bytes();
    const std::string stats_lines = stats_text.str();
    written = written && counted.write_bytes(stats_lines.data(), stats_lines.size());
    trailer.stats = counted.lines() - trailer.records;
    trailer.checksum = counted.fingerprint();
    trailer.status = status.code();
    const std::string line = trailer_line(trailer);
    if (!written || !file.write_bytes(line.data(), line.size()) || !file.commit()) {
        report.problem(path, file.problem() ? file.problem().text() : "cannot write it");
        return ExitStatus::kFailed;
    }
    ::unlink(shard_failure_path(manifest, trailer.run, shard).c_str());
    return status.code();
}

// Each shard of `numbers` answered alone into its result of the run. The
// exit status is 0 once every answer is written whole, whatever it found:
// its trailer keeps the query's status for the merge, and a runner that
// reruns failed tasks then reruns only those that wrote nothing.
int answer_into_results(const QueryOptions& options, const Manifest& manifest, const std::vector<std::size_t>& numbers,
                        const std::string& fingerprint, const Reporter& report) {
    ShardResultTrailer trailer;
    trailer.manifest = manifest.identity;
    trailer.shards = manifest.shards.size();
    trailer.run = options.run;
    trailer.options = fingerprint;
    RunSettings settings = run_settings_of(options);
    trailer.format = settings.format;
    trailer.mode = settings.mode;
    trailer.limit = settings.limit;
    trailer.names = settings.names;
    bool all_written = true;
    for (std::size_t shard : numbers) {
        const Clock::time_point load_start = Clock::now();
        std::vector<std::unique_ptr<DatabasePart>> parts;
        const auto failed = [&] {
            mark_failed(manifest, options.run, shard);
            all_written = false;
        };
        if (!open_shards(manifest, {shard}, options, report, parts)) {
            failed();
            continue;
        }
        settings.load_seconds = seconds_between(load_start, Clock::now());
        std::vector<QueryGraph> queries;
        // The query files are the same for every shard: one that cannot be read fails them all.
        if (!read_query_inputs(options, parts[0]->labels, report, queries)) {
            failed();
            return ExitStatus::kFailed;
        }
        trailer.shard = shard;
        trailer.queries = queries.size();
        trailer.first_graph = static_cast<uint64_t>(manifest.shards[shard].first_graph);
        trailer.graphs = manifest.shards[shard].graphs;
        if (answer_into_result(manifest, shard, inputs_over(parts, queries, parts[0]->labels), settings, trailer,
                               report) == ExitStatus::kFailed)
            failed();
    }
    return all_written ? ExitStatus::kFound : ExitStatus::kFailed;
}

// The shards of `numbers` answered as one database, onto the output.
int answer_over_shards(const QueryOptions& options, const Manifest& manifest, const std::vector<std::size_t>& numbers,
                       ProgressLine& progress, const Reporter& report) {
    const Clock::time_point load_start = Clock::now();
    std::vector<std::unique_ptr<DatabasePart>> parts;
    if (!open_shards(manifest, numbers, options, report, parts)) return ExitStatus::kFailed;
    const int status = answer_over_parts(options, parts, seconds_between(load_start, Clock::now()), progress, report);
    leave_to_exit(std::move(parts));
    return status;
}

}  // namespace

int run_sharded_query(const QueryOptions& options) {
    ProgressLine progress(STDERR_FILENO, options.progress.wanted());
    Reporter report(&progress);
    Manifest manifest;
    const char* needs = options.plan ? "--plan" : !options.run.empty() ? "--run" : "--shard";
    if (!open_manifest(options.db, needs, report, manifest)) return ExitStatus::kFailed;
    std::vector<std::size_t> numbers;
    if (!select_shards(manifest, options.shard, report, numbers)) return ExitStatus::kFailed;
    if (!options.plan && options.run.empty()) return answer_over_shards(options, manifest, numbers, progress, report);

    for (const std::string& file : options.query_files)
        if (file == kStandardInput) {
            report.problem("(standard input)", "cannot be handed to the shards' commands; give the queries as a file");
            return ExitStatus::kFailed;
        }
    // Every query file read first, so that a plan never hands out a file
    // every shard would refuse.
    LabelMap labels;
    std::vector<QueryGraph> queries;
    if (!read_query_inputs(options, labels, report, queries)) return ExitStatus::kFailed;
    const std::string fingerprint = run_fingerprint(options, report);
    if (fingerprint.empty()) return ExitStatus::kFailed;
    if (options.plan)
        return print_query_plan(options, manifest, options.run.empty() ? default_run_name(fingerprint) : options.run,
                                report);
    return answer_into_results(options, manifest, numbers, fingerprint, report);
}

}  // namespace omvik
