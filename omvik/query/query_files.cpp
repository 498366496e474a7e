/*
 * Reads query graphs through one routine, read_one_file(), whether they come from a named file,
 * standard input or a string. Standard input is first copied into a scratch file and a string into
 * a memory file, so that each has a path to open. Graphs are appended to the caller's vector as
 * they are read and are not taken back after a failure, so a false result can leave some behind.
 * All queries in one vector share one dictionary of edge label ids.
 */
#include "omvik/query/query_files.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "engine/io/closed_standard_streams.h"
#include "engine/io/fd_io.h"
#include "engine/io/input_file.h"
#include "engine/reader/graph_reader.h"
#include "omvik/convert/scratch_file.h"
#include "omvik/options.h"
#include "omvik/output/reading_problems.h"
#include "omvik/output/undeclared_edges.h"

namespace omvik {

namespace {

// Queries are small graphs: more than this on standard input is no query
// file, and is not kept.
constexpr uint64_t kStandardInputLimit = uint64_t{256} << 20;

// Standard input copied into an unnamed file, so that it can be read like
// any query file and a line number found after a failure. Null after a
// failure, said.
std::unique_ptr<ScratchFile> copy_standard_input(const Reporter& report) {
    constexpr const char* kShown = "(standard input)";
    if (standard_input_was_closed()) {
        report.problem("standard input is closed; give the queries in a file, or through a pipe");
        return nullptr;
    }
    auto copy = std::make_unique<ScratchFile>(kStandardInputLimit);
    if (!copy->open()) {
        report.problem(kShown, "cannot keep it: " + copy->error());
        return nullptr;
    }
    char block[1 << 16];
    // Copies at most 64 KiB at a time until a read gives no bytes. Empty input is not refused
    // here: it yields an empty copy, which read_one_file() then turns down for want of a graph.
    for (;;) {
        const ssize_t got = read_some(STDIN_FILENO, block, sizeof block);
        if (got == 0) return copy;
        if (got < 0) {
            report.problem(kShown, Problem::from_errno("cannot read it").text());
            return nullptr;
        }
        if (!copy->write_bytes(block, static_cast<std::size_t>(got))) {
            report.problem(kShown, "cannot keep it: " + copy->error());
            return nullptr;
        }
    }
}

// `shown_as`, when given, names the file in messages and queries.
bool read_one_file(const std::string& file, LabelMap& labels, bool strict, const Reporter& report,
                   std::vector<QueryGraph>& queries, const std::string& shown_as = {}) {
    std::ifstream in;
    std::string path = file;
    // Declared outside the branch so that the copy lives until read_stop_problem() has been given
    // its path.
    std::unique_ptr<ScratchFile> kept;
    if (file == kStandardInput) {
        kept = copy_standard_input(report);
        if (!kept) return false;
        path = kept->path();
        in.open(path);
    } else {
        InputFailure failure;
        if (!open_regular_input(file, in, failure)) {
            report.problem(file, failure.detail);
            return false;
        }
    }
    // The name used in messages only; the queries keep "-" as their file when they come from
    // standard input.
    const std::string shown = !shown_as.empty() ? shown_as : file == kStandardInput ? "(standard input)" : file;
    GraphReader_gff reader(labels, in);
    reader.keep_names(true);
    // The first file starts the dictionary and later ones take it from the last query read, so an
    // edge label has the same id in all of them. If earlier files gave no query, a new one does no
    // harm, as no query holds ids from the old.
    std::shared_ptr<EdgeLabelIds> edge_ids =
        queries.empty() ? std::make_shared<EdgeLabelIds>() : queries.back().edge_label_ids;
    reader.learn_edge_labels(*edge_ids);
    UndeclaredEdges undeclared;
    bool read_all = true;
    // The vector may already hold graphs of earlier files, so an empty file is told by the size
    // not having grown: 3 before and 3 after means that this one gave none.
    const std::size_t before = queries.size();
    for (;;) {
        auto graph = std::make_unique<MstlGraph>(reader.next_graph);
        // False comes at the clean end as well as after a failure; read_stop_problem() below tells
        // the two apart by an empty or filled text.
        if (!reader.readGraph(graph.get())) break;
        undeclared.after_graph(reader, graph->graph_no);
        queries.push_back({std::move(graph), reader.graph_name(), shown_as.empty() ? file : shown_as,
                           reader.edge_labels(), edge_ids, {}});
    }
    std::string stop = read_stop_problem(reader, path);
    if (!stop.empty()) {
        report.problem(shown, stop + "; no query is answered");
        read_all = false;
    }
    if (read_all && !undeclared.check(shown, strict, report, "no query is answered")) read_all = false;
    if (read_all && queries.size() == before) {
        report.problem("no query graph in " + shown);
        read_all = false;
    }
    return read_all;
}

}  // namespace

bool any_edge_labels(const std::vector<QueryGraph>& queries) {
    for (const QueryGraph& query : queries)
        if (!query.edge_labels.empty()) return true;
    return false;
}

bool any_label_patterns(const std::vector<QueryGraph>& queries) {
    for (const QueryGraph& query : queries)
        if (!query.label_patterns.empty()) return true;
    return false;
}

bool read_query_files(const std::vector<std::string>& files, LabelMap& labels, bool strict, const Reporter& report,
                      std::vector<QueryGraph>& queries) {
    bool all = true;
    // The call stands left of && so that the remaining files are still read after one fails, and
    // their problems reported in the same go.
    for (const std::string& file : files) all = read_one_file(file, labels, strict, report, queries) && all;
    return all;
}

bool read_query_text(const std::string& text, const std::string& shown, LabelMap& labels, bool strict,
                     const Reporter& report, std::vector<QueryGraph>& queries) {
    // Kept in an unnamed file in memory, to be read like any query file.
    const int fd = ::memfd_create("omvik-queries", MFD_CLOEXEC);
    if (fd < 0) {
        report.problem(shown, Problem::from_errno("cannot keep its graphs").text());
        return false;
    }
    // The condition holds when there is a problem; the descriptor is then closed here, since the
    // normal close further down is not reached.
    if (const Problem kept = write_all(fd, text.data(), text.size(), "cannot keep its graphs")) {
        report.problem(shown, kept.text());
        ::close(fd);
        return false;
    }
    // Opening the /proc path gives a new file position at the start, although writing left that of
    // `fd` at the end. The descriptor must stay open until the reading is done, because the path
    // exists only as long as it does.
    const bool read = read_one_file("/proc/self/fd/" + std::to_string(fd), labels, strict, report, queries, shown);
    ::close(fd);
    return read;
}

}  // namespace omvik
