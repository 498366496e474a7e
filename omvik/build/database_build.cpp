#include "omvik/build/database_build.h"

#include <unistd.h>

#include <chrono>
#include <functional>

#include "engine/indexing/index_build.h"
#include "engine/io/file_descriptor.h"
#include "engine/io/file_stamp.h"
#include "engine/io/folder_lock.h"
#include "engine/io/input_file.h"
#include "engine/io/positioned_stream.h"
#include "engine/paths/counting_listeners.h"
#include "engine/paths/graph_visitor.h"
#include "engine/paths/ocp_tree.h"
#include "engine/query/edge_triples.h"
#include "engine/query/index_sidecar.h"
#include "engine/reader/graph_offsets.h"
#include "omvik/build/parallel_build.h"
#include "omvik/output/elapsed_seconds.h"
#include "omvik/output/human_numbers.h"
#include "omvik/output/progress_line.h"
#include "omvik/output/reading_problems.h"
#include "omvik/output/undeclared_edges.h"

namespace omvik {

namespace {

uint64_t file_size(const std::string& path) {
    FileStamp stamp;
    return stamp_of(path, stamp) ? stamp.size : 0;
}

// What the summary line says of a written index.
struct BuiltIndex {
    uint64_t graphs = 0, labels = 0, paths = 0;
};

// Writes the sidecar of the index open on `fd`, complete and about to be
// renamed into place, from what the build knows of it.
using SidecarStep = std::function<void(int fd, IndexSidecar places)>;

// The index written through `step`, `places()` being what the build knows
// of it once it is complete: its sidecar stands before it does.
ReplaceOptions sidecar_first(const SidecarStep& step, std::function<IndexSidecar()> places) {
    ReplaceOptions options;
    options.before_rename = [&step, places = std::move(places)](int fd) {
        step(fd, places());
        return Problem{};
    };
    return options;
}

// The build with `options.threads` threads; false when the threads did not
// take the database and the single-threaded build must run. `built` is then
// whether the index was written.
bool build_in_parallel(const BuildOptions& options, int db_fd, ProgressLine& progress, const Reporter& report,
                       bool& built, BuiltIndex& figures, const SidecarStep& sidecar) {
    ParallelBuild parallel;
    if (!parallel.read(db_fd, options.threads, progress)) return false;
    built = false;
    if (parallel.problem) {
        report.problem(options.db, parallel.problem.text() + "; no index was written");
        return true;
    }
    if (!parallel.undeclared.check(options.db, options.strict, report, "no index was written")) return true;
    const std::string index_file = options.db + ".index";
    // The places are complete once the index is: when it is about to be renamed.
    Problem problem = parallel.write(index_file, sidecar_first(sidecar, [&parallel] {
                                         IndexSidecar places;
                                         places.graph_offsets = std::move(parallel.graph_offsets);
                                         places.records = std::move(parallel.records);
                                         return places;
                                     }));
    if (problem) {
        report.problem(index_file, problem.text() + "; any earlier index is left as it was");
        return true;
    }
    figures = {parallel.graphs, parallel.labels, parallel.paths};
    built = true;
    return true;
}

// The serial build; true when the index was written.
bool build_alone(const BuildOptions& options, int db_fd, uint64_t total_bytes, ProgressLine& progress,
                 const Reporter& report, BuiltIndex& figures, const SidecarStep& sidecar) {
    PositionedStream db(db_fd);
    LabelMap labels;
    GraphReader_gff reader(labels, db);
    OCPTree tree;
    UndeclaredEdges undeclared;
    std::vector<uint64_t> offsets;  // of the graphs read
    Problem problem = index_graphs<OCPTree, MstlGAllPathListener, MstlGraphVisitor>(reader, tree, [&](int32_t graph) {
        offsets.push_back(reader.header_offset());
        undeclared.after_graph(reader, graph);
        if (progress.due())
            progress.update(reading_progress_text(static_cast<uint64_t>(graph) + 1, reader.bytes_read(), total_bytes,
                                                  progress.elapsed_seconds()));
    });
    progress.clear();
    if (problem) {
        report.problem(options.db, problem.text() + "; no index was written");
        return false;
    }
    std::string stop = read_stop_problem(reader, options.db);
    if (!stop.empty() && !options.partial) {
        report.problem(options.db, stop + "; no index was written (--partial indexes the graphs before it)");
        return false;
    }
    if (!stop.empty()) report.problem(options.db, stop + "; indexed as far as it was read (--partial)");
    if (!undeclared.check(options.db, options.strict, report, "no index was written")) return false;

    // Read whole, the graphs are those a scan finds; read in part, the scan
    // still finds every graph it can skip past.
    if (!stop.empty()) {
        PositionedStream again(db_fd);
        offsets = graph_offsets(again);
    }
    const std::string index_file = options.db + ".index";
    PreorderPlaces records(first_record_offset(labels));
    uint64_t record_count = 0;
    problem = write_index_file(index_file, labels, tree, sidecar_first(sidecar, [&] {
                                   IndexSidecar places;
                                   places.graph_offsets = std::move(offsets);
                                   std::vector<IndexRecord> noted = records.take();
                                   record_count = noted.size();
                                   places.records = std::move(noted);
                                   return places;
                               }), &records);
    if (problem) {
        report.problem(index_file, problem.text() + "; any earlier index is left as it was");
        return false;
    }
    figures = {static_cast<uint64_t>(reader.next_graph), labels.ids.size(), record_count - 1};
    return true;
}

}  // namespace

bool build_database_index(const BuildOptions& options, const Reporter& outer, bool summary) {
    const Clock::time_point started = Clock::now();
    InputFailure failure;
    // Opened once and stamped through its descriptor before it is read: a
    // database changed during the build leaves a stale sidecar, never one
    // that describes other bytes, and one renamed over it is not read.
    const FileDescriptor db_fd(open_regular_file(options.db, failure));
    FileStamp database;
    if (!db_fd.is_open() || !stamp_of_open(db_fd.get(), database)) {
        outer.problem(options.db, failure.detail.empty() ? "cannot examine it" : failure.detail);
        return false;
    }
    TripleCountJob triple_count(db_fd.get(), options.threads > 1);
    ProgressLine progress(STDERR_FILENO, options.progress.wanted());
    const Reporter report = outer.with_progress(&progress);
    Problem sidecar_problem, triples_problem;
    // Held from the sidecar's writing until the index is in place: another
    // build's pair does not come between, and a query opens one whole pair.
    FolderLock publishing;
    const SidecarStep sidecar = [&](int fd, IndexSidecar places) {
        places.database = database;
        EdgeTripleCounts triples;
        const TripleCounting counting = triple_count.take(triples);
        publishing = FolderLock(options.db, FolderLock::Kind::exclusive);
        sidecar_problem = write_index_sidecar(options.db, std::move(places), fd);
        triples_problem = write_edge_triples(options.db, counting, triples, database);
    };
    bool built = false;
    BuiltIndex figures;
    if (!(options.threads > 1 && build_in_parallel(options, db_fd.get(), progress, report, built, figures, sidecar)))
        built = build_alone(options, db_fd.get(), database.size, progress, report, figures, sidecar);
    publishing = FolderLock();
    if (!built) return false;

    if (sidecar_problem) {
        // Without its sidecar the index still answers, only more slowly; an
        // earlier sidecar would describe another index.
        ::unlink(sidecar_file(options.db).c_str());
        report.problem(sidecar_file(options.db), sidecar_problem.text() + "; the index was written without it");
        return false;
    }
    if (triples_problem) {
        ::unlink(edge_triples_file(options.db).c_str());
        report.problem(edge_triples_file(options.db), triples_problem.text() + "; the index was written without it");
        return false;
    }
    if (summary && !options.progress.quiet) {
        report.note(build_summary(figures.graphs, figures.labels, figures.paths, file_size(options.db + ".index"),
                                  seconds_between(started, Clock::now())));
    }
    return true;
}

}  // namespace omvik
