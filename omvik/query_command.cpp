// omvik query: every graph of every query file answered in turn, as records
// on standard output.

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <memory>

#include "cli/input_file.h"
#include "commands.h"
#include "exit_status.h"
#include "fd_target.h"
#include "human_numbers.h"
#include "index_state.h"
#include "indexing/replacing_file.h"
#include "json_text.h"
#include "query/candidate_search.h"
#include "query_answer.h"
#include "query_files.h"
#include "reporter.h"

namespace omvik {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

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

std::string describe(const IndexState& state) {
    switch (state.kind) {
        case IndexState::Kind::missing: return "missing (" + state.reason + ")";
        case IndexState::Kind::damaged: return "damaged: " + state.reason;
        case IndexState::Kind::unreadable: return "cannot be read (" + state.reason + ")";
        case IndexState::Kind::stale: return "older than its database";
        case IndexState::Kind::fresh: return "fresh";
    }
    return "missing";
}

// The index, loaded fresh, or built first with --build. Null after a
// failure, which has been said.
std::unique_ptr<MappedIndex> fresh_index(const QueryOptions& options, LabelMap& labels, OCPTree& tree,
                                         const Reporter& report) {
    auto index = std::make_unique<MappedIndex>();
    IndexState state = load_index(options.db, *index, labels, tree);
    if (state.kind == IndexState::Kind::fresh) return index;
    if (!options.build) {
        report.problem(options.db + ".index", "the index is " + describe(state) + "; run `omvik build " + options.db +
                                                  "` (or add --build)");
        return nullptr;
    }
    BuildOptions build;
    build.db = options.db;
    build.strict = options.strict;
    build.progress = options.progress;
    if (!build_database_index(build, report, false)) return nullptr;
    index = std::make_unique<MappedIndex>();
    labels.ids.clear();
    tree.reset_root();
    state = load_index(options.db, *index, labels, tree);
    if (state.kind == IndexState::Kind::fresh) return index;
    report.problem(options.db + ".index", "the index just built is " + describe(state));
    return nullptr;
}

// Seconds as a JSON number, to the microsecond.
std::string json_seconds(double seconds) {
    char digits[64];
    auto written = std::to_chars(digits, digits + sizeof digits, seconds > 0 ? seconds : 0.0, std::chars_format::fixed, 6);
    return std::string(digits, written.ptr);
}

void append_stats(std::string& line, std::size_t query, const QueryAnswer& answer, uint64_t candidates,
                  double load, double filter, double verify) {
    line = "{\"query\":" + std::to_string(query) + ",\"candidates\":" + std::to_string(candidates) +
           ",\"graphs\":" + std::to_string(answer.graphs_with_match()) + ",\"matches\":" + std::to_string(answer.matches()) +
           ",\"load_seconds\":" + json_seconds(load) + ",\"filter_seconds\":" + json_seconds(filter) +
           ",\"verify_seconds\":" + json_seconds(verify) + "}\n";
}

}  // namespace

int run_query(const QueryOptions& options) {
    ProgressLine progress(STDERR_FILENO, options.progress.wanted());
    Reporter report(&progress);
    ExitStatus status;

    InputFailure failure;
    int db_check = open_regular_file(options.db, failure);
    if (db_check < 0) {
        report.problem(options.db, failure.detail);
        return ExitStatus::kFailed;
    }
    ::close(db_check);

    const Clock::time_point load_start = Clock::now();
    LabelMap labels;
    OCPTree database_tree;
    std::unique_ptr<MappedIndex> index = fresh_index(options, labels, database_tree, report);
    if (!index) return ExitStatus::kFailed;
    const double load_seconds = seconds_between(load_start, Clock::now());

    std::vector<QueryGraph> queries;
    if (!read_query_files(options.query_files, labels, options.strict, report, queries)) return ExitStatus::kFailed;

    std::ifstream db;
    if (!open_regular_input(options.db, db, failure)) {
        report.problem(options.db, failure.detail);
        return ExitStatus::kFailed;
    }

    FdTarget standard_output(STDOUT_FILENO);
    std::unique_ptr<ReplacingFile> output_file;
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

    OutputBuffer out(*target);
    const OutputFormat format = options.format == "jsonl" ? OutputFormat::jsonl : OutputFormat::tsv;
    ResultWriter writer(out, format, mode_of(options), options.names);
    std::unique_ptr<OutputBuffer> stats_out;
    if (stats_file) stats_out = std::make_unique<OutputBuffer>(*stats_file);
    std::string stats_line;
    uint64_t lines_left = options.limit;
    uint64_t matches_so_far = 0;

    for (std::size_t q = 0; q < queries.size(); ++q) {
        if (!out.ok() || (options.limit > 0 && lines_left == 0)) break;
        QueryGraph& query = queries[q];
        std::string too_large = matching_limit_exceeded(*query.graph);
        if (!too_large.empty()) {
            report.problem(query.file, "query " + std::to_string(q) + " cannot be searched: " + too_large);
            status.failed();
            continue;
        }
        const Clock::time_point filter_start = Clock::now();
        OCPTree query_tree;
        build_query_tree(*query.graph, query_tree);
        CandidateSet candidates = find_candidates(query_tree, index.get(), database_tree);
        const Clock::time_point verify_start = Clock::now();

        db.clear();
        db.seekg(0);
        GraphReader_gff reader(labels, db);
        reader.keep_names(options.names || format == OutputFormat::jsonl);
        AnswerLimits limits;
        limits.max_per_graph = options.max_per_graph;
        limits.unique = options.unique;
        limits.lines_left = options.limit > 0 ? &lines_left : nullptr;
        limits.output = &out;
        if (options.timeout > 0)
            limits.deadline = filter_start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.timeout));
        if (options.progress.wanted())
            limits.progress = [&](uint64_t searched, uint64_t found) {
                if (progress.due())
                    progress.update(progress_text(searched, reader.bytes_read(), 0, searched, matches_so_far + found,
                                                  progress.elapsed_seconds()));
            };
        std::unique_ptr<OMVKMatch::MstlARGraph> search = searchable_query(*query.graph);
        QueryAnswer answer(writer, q, query.name, *query.graph, limits);
        answer.run(*search, reader, candidates);
        const Clock::time_point verify_end = Clock::now();
        matches_so_far += answer.matches();

        if (answer.matches() > 0) status.found();
        for (const auto& [graph, why] : answer.skipped_graphs()) {
            report.problem(options.db, "graph " + std::to_string(graph) + " is not searched for query " + std::to_string(q) +
                                           ": " + why);
            if (options.strict) status.failed(); else status.incomplete();
        }
        if (answer.timed_out()) {
            report.problem("query " + std::to_string(q) + " timed out after " + seconds_text(options.timeout, 3) +
                           " s: " + std::to_string(answer.candidates_searched()) + " of " +
                           std::to_string(candidates.size()) + " candidates verified");
            status.incomplete();
        }
        if (stats_out) {
            append_stats(stats_line, q, answer, candidates.size(), load_seconds, seconds_between(filter_start, verify_start),
                         seconds_between(verify_start, verify_end));
            stats_out->put(stats_line.data(), stats_line.size());
        }
    }
    progress.clear();

    out.flush();
    if (!output_file && standard_output.reader_gone())
        return matches_so_far > 0 ? ExitStatus::kFound : ExitStatus::kNotFound;
    if (!out.ok()) {
        const std::string what = output_file ? output_file->problem().text() : standard_output.error();
        report.problem(options.output.empty() ? "standard output" : options.output, what.empty() ? "cannot write it" : what);
        return ExitStatus::kFailed;
    }
    if (output_file && !output_file->commit()) {
        report.problem(options.output, output_file->problem().text());
        return ExitStatus::kFailed;
    }
    if (stats_out) {
        bool written = stats_out->flush();
        stats_out.reset();
        if (!written || !stats_file->commit()) {
            report.problem(options.stats, stats_file->problem() ? stats_file->problem().text() : "cannot write it");
            return ExitStatus::kFailed;
        }
    }
    return status.code();
}

}  // namespace omvik
