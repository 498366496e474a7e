// omvik build: the console's index, refused rather than cut short.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "cli/input_file.h"
#include "commands.h"
#include "human_numbers.h"
#include "indexing/shared_build.h"
#include "parallel_build.h"
#include "paths/counting_listeners.h"
#include "paths/graph_visitor.h"
#include "paths/ocp_tree.h"
#include "reading_problems.h"
#include "reporter.h"
#include "undeclared_edges.h"

namespace omvik {

// `quiet` wins over `forced`. With neither set, the line is drawn only when standard error is a
// terminal.
bool ProgressChoice::wanted() const { return !quiet && (forced || ::isatty(STDERR_FILENO) == 1); }

namespace {

// A failed stat gives 0, the same as an empty file. The sizes end up in the progress text and the
// summary, so a failure alters a figure shown, not the course of the build.
uint64_t file_size(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

// The build with `options.threads` threads; false when the threads did not
// take the database and the single-threaded build must run. `built` is then
// whether the index was written.
bool build_in_parallel(const BuildOptions& options, ProgressLine& progress, const Reporter& report, bool summary,
                       std::chrono::steady_clock::time_point started, bool& built) {
    ParallelBuild parallel;
    if (!parallel.read(options.db, options.threads, progress)) return false;
    // From here on the database counts as taken: each later return is true, even after a failure,
    // so that the caller does not start the single-threaded build after a problem already
    // reported. `built` turns true only once the index is written.
    built = false;
    if (parallel.problem) {
        report.problem(options.db, parallel.problem.text() + "; no index was written");
        return true;
    }
    // Comes before the write, so that a refusal leaves an index already on disk untouched.
    if (!parallel.undeclared.check(options.db, options.strict, report, "no index was written")) return true;
    const std::string index_file = options.db + ".index";
    Problem problem = parallel.write(index_file);
    if (problem) {
        report.problem(index_file, problem.text() + "; any earlier index is left as it was");
        return true;
    }
    if (summary && !options.progress.quiet) {
        std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
        report.note(build_summary(parallel.graphs, parallel.labels, parallel.paths, file_size(index_file), seconds.count()));
    }
    built = true;
    return true;
}

}  // namespace

// Tries the threads first and falls back to one reader and one tree when they decline. Both ways
// check for undeclared edges before anything is written, and return true only with an index in
// place.
bool build_database_index(const BuildOptions& options, const Reporter& outer, bool summary) {
    const auto started = std::chrono::steady_clock::now();
    std::ifstream db;
    InputFailure failure;
    // Said through `outer`, since the progress line and the reporter tied to it do not exist yet.
    if (!open_regular_input(options.db, db, failure)) {
        outer.problem(options.db, failure.detail);
        return false;
    }
    const uint64_t total_bytes = file_size(options.db);
    ProgressLine progress(STDERR_FILENO, options.progress.wanted());
    Reporter report(&progress);
    bool built = false;
    // With 4 threads that decline the file, control goes on below. If instead their write fails,
    // the call gives true with `built` false, and the result is false without a second attempt.
    if (options.threads > 1 && build_in_parallel(options, progress, report, summary, started, built)) return built;

    LabelMap labels;
    GraphReader_gff reader(labels, db);
    OCPTree tree;
    UndeclaredEdges undeclared;
    // The callback runs after each graph. Graph numbers count from 0, hence the 1 added: after
    // graph 0 the progress text says 1.
    Problem problem = index_graphs<OCPTree, MstlGAllPathListener, MstlGraphVisitor>(reader, tree, [&](int32_t graph) {
        undeclared.after_graph(reader, graph);
        if (progress.due())
            progress.update(progress_text(static_cast<uint64_t>(graph) + 1, reader.bytes_read(), total_bytes, 0, 0,
                                          progress.elapsed_seconds()));
    });
    progress.clear();
    if (problem) {
        report.problem(options.db, problem.text() + "; no index was written");
        return false;
    }
    std::string stop = read_stop_problem(reader, options.db);
    // `stop` is empty when reading ended cleanly. Otherwise the tree holds just the graphs before
    // the problem, and only --partial lets that be written.
    if (!stop.empty() && !options.partial) {
        report.problem(options.db, stop + "; no index was written (--partial indexes the graphs before it)");
        return false;
    }
    if (!stop.empty()) report.problem(options.db, stop + "; indexed as far as it was read (--partial)");
    if (!undeclared.check(options.db, options.strict, report, "no index was written")) return false;

    const std::string index_file = options.db + ".index";
    problem = write_index_file(index_file, labels, tree);
    if (problem) {
        report.problem(index_file, problem.text() + "; any earlier index is left as it was");
        return false;
    }
    if (summary && !options.progress.quiet) {
        std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
        report.note(build_summary(static_cast<uint64_t>(reader.next_graph), labels.ids.size(), count_nodes_below(tree.root),
                                  file_size(index_file), seconds.count()));
    }
    return true;
}

int run_build(const BuildOptions& options) {
    Reporter report;
    return build_database_index(options, report, true) ? 0 : 2;
}

}  // namespace omvik
