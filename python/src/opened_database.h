#pragma once
// A database held open for many queries, as omvik query opens one for its
// run: a whole database (any format omvik reads, through its conversion),
// or every shard of a manifest. Queries answer through the command's own
// runner into memory; what the command would say on standard error is
// gathered as lines for the caller to raise.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/output_buffer.h"
#include "omvik/options.h"
#include "omvik/query/database_part.h"
#include "omvik/query/run_threads.h"

namespace omvik::python {

// The lines said by one call, in order.
using SaidLines = std::vector<std::string>;

// A graph as Python sees it: the label of each node by its number, each
// undirected edge once as (lower, higher) with its label, the name as its
// token.
struct GraphData {
    std::string name;
    std::vector<std::string> labels;
    std::vector<std::pair<int, int>> edges;
    std::vector<std::string> edge_labels;  // of each edge; empty: none
    bool labelled_nodes = true;  // false when an edge named a node the graph does not declare
    // The atoms that accept their element at any charge, as omvik query
    // reads an atom written without one (accept_any_charge); ascending.
    std::vector<int> any_charge;
};

// Every graph of `text`, a file in the text format, named `shown` in
// messages; false after a failure said into `said`.
bool graphs_of_text(const std::string& text, const std::string& shown, std::vector<GraphData>& graphs, SaidLines& said);

// The graphs of a query file in any format omvik reads, or of SMILES
// (converted by omvik-chem as --smiles converts them).
bool graphs_of_file(const std::string& file, std::vector<GraphData>& graphs, SaidLines& said);
bool graphs_of_smiles(const std::vector<std::string>& smiles, std::vector<GraphData>& graphs, SaidLines& said);

struct OpenSettings {
    bool build = true;     // build a missing or stale index, as --build does
    bool rebuild = false;  // build it whatever its state, as omvik build does
    unsigned threads = 1;
};

struct Answer {
    enum class Failure { none, query, database };
    Failure failure = Failure::none;
    int status = 0;        // the command's exit status
    bool timed_out = false;
    std::string stats;     // the query's --stats line, where it was answered
    SaidLines said;
};

class OpenedDatabase {
public:
    // Null after a failure said into `said`, or once `stop` was set. What
    // must be written first (a conversion, an index) is written by a child
    // process, which `stop` kills; a database that answers as it stands
    // opens without one.
    static std::unique_ptr<OpenedDatabase> open(const std::string& path, const OpenSettings& settings, SaidLines& said,
                                                const std::atomic<bool>& stop);

    const std::string& path() const { return path_; }
    // The label texts of the database, in byte order.
    std::vector<std::string> labels() const;
    // Finds where each graph begins where the sidecar did not say.
    int64_t graph_count();
    // The distinct edge labels of the database, found by one read of it
    // when first asked for; false after a failure said into `said`.
    bool edge_labels(std::vector<std::string>& labels, SaidLines& said);
    // Graph `number`, numbered as the records number it; false after a
    // failure said into `said`.
    bool graph(int64_t number, GraphData& graph, SaidLines& said);

    // What omvik info --format `format` says of the database (--check when
    // `check`) into `text`, its problems into `said`; the command's exit
    // status. `text` stays empty where info writes nothing.
    int info(const std::string& format, bool check, std::string& text, SaidLines& said) const;

    // The one query graph of `query_text` (the text format), its nodes of
    // `any_charge` atoms as omvik query reads a SMILES atom, answered into
    // `records` as omvik query answers with `options` (those that shape the
    // records and how it runs; the database is this one), on `threads`.
    // `interrupt` ends the answer early when set. Answers run side by side.
    Answer answer(const std::string& query_text, const std::vector<int>& any_charge, const QueryOptions& options,
                  const std::atomic<bool>& interrupt, OutputBuffer& records, RunThreads& threads);

private:
    // Opens the database in this process, writing what `settings` allow.
    static std::unique_ptr<OpenedDatabase> open_here(const std::string& path, const OpenSettings& settings,
                                                     SaidLines& said);
    // Each part's offsets found where missing, once for every caller and
    // before any answer reads them.
    void find_offsets();

    std::string path_;
    std::vector<std::unique_ptr<DatabasePart>> parts_;
    // Held while offsets are found and edge labels gathered.
    std::mutex mutex_;
    bool offsets_known_ = false;
    std::optional<std::vector<std::string>> edge_labels_;
};

}  // namespace omvik::python
