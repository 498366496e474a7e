/*
 * Opens a graph database, whole or in shards, for repeated calls, and turns engine graphs into
 * GraphData that holds its own copies of the texts. Opening is first tried in this process where
 * the format and settings allow it; otherwise a child process writes what is needed and the files
 * are then opened here. An open database is a list of parts, each with the number of its first
 * graph, which turns database numbers into local ones. Methods that use offsets call find_offsets
 * first, then read them without the lock. Messages go through a Reporter into lines the caller
 * owns.
 */
#include "python/src/opened_database.h"

#include <unistd.h>

#include <algorithm>
#include <map>

#include "engine/io/input_file.h"
#include "engine/reader/edge_labels.h"
#include "engine/io/positioned_stream.h"
#include "engine/reader/graph_offsets.h"
#include "engine/verify/candidate_verification.h"
#include "formats/file_format.h"
#include "omvik/build/database_build.h"
#include "omvik/commands/info_report.h"
#include "omvik/convert/database_source.h"
#include "omvik/options.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/reporter.h"
#include "omvik/query/database_contents.h"
#include "omvik/query/query_inputs.h"
#include "omvik/query/query_runner.h"
#include "omvik/query/query_settings.h"
#include "omvik/shards/manifest.h"
#include "omvik/shards/sharded_database.h"
#include "python/src/child_work.h"

namespace omvik::python {

namespace {

// The Reporter holds a reference to `said`, so the lines must outlive it.
Reporter gathering(SaidLines& said) {
    return Reporter([&said](const std::string& line) { said.push_back(line); });
}

// The query options the command would have: quiet, since a hint is not a
// failure and has no line to go to here.
QueryOptions query_options(const std::string& db, bool build, unsigned threads) {
    QueryOptions options;
    options.db = db;
    options.build = build;
    options.threads = threads;
    options.progress.quiet = true;
    return options;
}

// Nodes are taken in the order of graph.nodes, so labels[i] belongs to node i only when the
// numbering is dense. A node with a negative label id gets an empty text and turns labelled_nodes
// false. `edges` and `edge_labels` grow together, so one index means the same edge in both.
GraphData data_of(const MstlGraph& graph, const std::vector<const std::string*>& texts, std::string name,
                  const std::vector<LabelledEdge>& labelled, const EdgeLabelIds& edge_texts) {
    std::map<std::pair<int, int>, const std::string*> label_of;
    // Keyed with the lower end first, to match the lookup below: an edge given as 5 and 2 is
    // stored under (2, 5). An edge with a negative label id is left out here and so ends with an
    // empty text.
    for (const LabelledEdge& edge : labelled)
        if (edge.label >= 0) label_of[std::minmax(edge.a, edge.b)] = &edge_texts.text(edge.label);
    GraphData data;
    data.name = std::move(name);
    data.labelled_nodes = graph.numbered_densely();
    for (const auto& [number, node] : graph.nodes) {
        if (node.label < 0) data.labelled_nodes = false;
        data.labels.push_back(node.label < 0 ? std::string() : *texts[static_cast<std::size_t>(node.label)]);
        for (int other : node.out_neigh) {
            // Takes an edge from its lower end: for 2-5, node 2 adds (2, 5) and node 5 skips 2. A
            // self-loop passes, since its ends are equal.
            if (other < number) continue;
            data.edges.emplace_back(number, other);
            const auto label = label_of.find({number, other});
            data.edge_labels.push_back(label == label_of.end() ? std::string() : *label->second);
        }
    }
    return data;
}

void add_data(const std::vector<QueryGraph>& queries, const LabelMap& labels, std::vector<GraphData>& graphs) {
    const std::vector<const std::string*> texts = texts_by_id(labels);
    const EdgeLabelIds none;
    for (const QueryGraph& query : queries) {
        // A query without edge label ids gets the empty table, which data_of consults only for a
        // label id of 0 or more.
        graphs.push_back(data_of(*query.graph, texts, query.name, query.edge_labels,
                                 query.edge_label_ids ? *query.edge_label_ids : none));
        for (const NodeLabelPattern& pattern : query.label_patterns) graphs.back().any_charge.push_back(pattern.node);
        // GraphData promises ascending nodes, whatever order the patterns came in.
        std::sort(graphs.back().any_charge.begin(), graphs.back().any_charge.end());
    }
}

bool graphs_of_options(const QueryOptions& options, std::vector<GraphData>& graphs, SaidLines& said) {
    LabelMap labels;
    std::vector<QueryGraph> queries;
    // Graphs are appended only once all input has been read, so a failure leaves `graphs` as it
    // was.
    if (!read_query_inputs(options, labels, gathering(said), queries)) return false;
    add_data(queries, labels, graphs);
    return true;
}

}  // namespace

bool graphs_of_text(const std::string& text, const std::string& shown, std::vector<GraphData>& graphs, SaidLines& said) {
    LabelMap labels;
    std::vector<QueryGraph> queries;
    if (!read_query_text(text, shown, labels, false, gathering(said), queries)) return false;
    add_data(queries, labels, graphs);
    return true;
}

bool graphs_of_file(const std::string& file, std::vector<GraphData>& graphs, SaidLines& said) {
    QueryOptions options;
    options.query_files = {file};
    return graphs_of_options(options, graphs, said);
}

bool graphs_of_smiles(const std::vector<std::string>& smiles, std::vector<GraphData>& graphs, SaidLines& said) {
    QueryOptions options;
    options.smiles = smiles;
    return graphs_of_options(options, graphs, said);
}

// Works in up to three steps: open the database as it stands, let a child process write what is
// needed, open the result here. With `build` and `rebuild` both off, a failed first step is final
// for a manifest or text database, while another format still goes to the child.
std::unique_ptr<OpenedDatabase> OpenedDatabase::open(const std::string& path, const OpenSettings& settings,
                                                     SaidLines& said, const std::atomic<bool>& stop) {
    // Only a database in another format may need a conversion, whatever it asks.
    const bool converted = !is_manifest(path) && format_of_file(path) != GraphFormat::text;
    const OpenSettings as_it_stands{false, false, settings.threads};
    if (!converted && !settings.rebuild) {
        // Kept apart from `said`, because a failure the child goes on to cure, such as a missing
        // index, should not reach the caller. The lines are passed on only when building is not
        // allowed.
        SaidLines tried;
        if (std::unique_ptr<OpenedDatabase> opened = open_here(path, as_it_stands, tried)) return opened;
        if (!settings.build) {
            said = std::move(tried);
            return nullptr;
        }
    }
    // The child opens the database for the files this writes; the object it gets is dropped there.
    // The parent therefore opens the files again below, with building turned off.
    const auto prepare = [&](SaidLines& lines) { return open_here(path, settings, lines) != nullptr; };
    if (run_in_child(prepare, stop, said) != ChildOutcome::done) return nullptr;
    return open_here(path, as_it_stands, said);
}

// `path_` keeps the path as asked, even where the text database resolved from it is another file.
// A manifest gives its parts through open_shards, any other path exactly one part.
std::unique_ptr<OpenedDatabase> OpenedDatabase::open_here(const std::string& path, const OpenSettings& settings,
                                                          SaidLines& said) {
    const Reporter report = gathering(said);
    auto opened = std::make_unique<OpenedDatabase>();
    opened->path_ = path;
    const QueryOptions asked = query_options(path, settings.build || settings.rebuild, settings.threads);
    if (is_manifest(path)) {
        Manifest manifest;
        std::vector<std::size_t> numbers;
        if (!open_manifest(path, "", report, manifest) || !select_shards(manifest, -1, report, numbers) ||
            !open_shards(manifest, numbers, asked, report, opened->parts_))
            return nullptr;
        return opened;
    }
    const std::optional<QueryOptions> resolved = with_text_database(asked, report);
    if (!resolved) return nullptr;
    InputFailure failure;
    // Opened just to learn whether it can be, and why not, before any index work starts; the
    // descriptor is closed at once.
    const int check = open_regular_file(resolved->db, failure);
    if (check < 0) {
        report.problem(resolved->db, failure.detail);
        return nullptr;
    }
    ::close(check);
    if (settings.rebuild) {
        BuildOptions build;
        build.db = resolved->db;
        build.threads = settings.threads;
        build.progress.quiet = true;
        // The index has to be written before open_database_part below reads it.
        if (!build_database_index(build, report, false)) return nullptr;
    }
    std::unique_ptr<DatabasePart> part = open_database_part(resolved->db, *resolved, report);
    if (!part) return nullptr;
    opened->parts_.push_back(std::move(part));
    return opened;
}

// A LabelMap serves as the set that merges the parts: shards with labels {C, N} and {C, O} give C,
// N and O, each once.
std::vector<std::string> OpenedDatabase::labels() const {
    LabelMap all;
    for (const auto& part : parts_)
        for (const auto& entry : part->labels.ids) all.getLabel(std::string_view(entry.first));
    std::vector<std::string> texts;
    for (const auto& entry : all.ids) texts.push_back(entry.first);
    return texts;
}

// The lock is held through the scan, so a second caller waits for the result instead of scanning
// too. Once offsets_known_ is set the offsets no longer change here, which is why callers may read
// them unlocked after this returns.
void OpenedDatabase::find_offsets() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (offsets_known_) return;
    for (const auto& part : parts_) {
        if (!part->offsets.empty()) continue;
        PositionedStream db(part->files.database.get());
        part->offsets = graph_offsets(db);
    }
    offsets_known_ = true;
}

// Needs at least one part, and the last part to hold the highest numbers: with shards of 3 and 2
// graphs, the last has first_graph 3 and the count is 3 + 2 = 5.
int64_t OpenedDatabase::graph_count() {
    find_offsets();
    const DatabasePart& last = *parts_.back();
    return last.first_graph + static_cast<int64_t>(last.offsets.size());
}

// The result is kept only after every part has been read, so a failed call leaves nothing behind
// and the next one tries again. The optional tells "not read yet" from "read, and no labels", so a
// database without edge labels is not read twice.
bool OpenedDatabase::edge_labels(std::vector<std::string>& labels, SaidLines& said) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!edge_labels_) {
        DatabaseContents contents;
        LabelMap node_labels;
        for (const auto& part : parts_) {
            const std::string problem = add_contents(part->db_file, contents, node_labels);
            if (!problem.empty()) {
                gathering(said).problem(part->db_file, problem);
                return false;
            }
        }
        std::vector<std::string> texts;
        for (std::size_t id = 0; id < contents.edge_labels.size(); ++id)
            texts.push_back(contents.edge_labels.text(static_cast<int32_t>(id)));
        std::sort(texts.begin(), texts.end());
        edge_labels_ = std::move(texts);
    }
    labels = *edge_labels_;
    return true;
}

// Each part is asked whether the number falls in its range: with first_graph 3 and 2 graphs,
// number 4 is local 1, while 2 and 5 give -1 and 2 and are passed over. A number no part holds, a
// negative one included, is reported against `path_`.
bool OpenedDatabase::graph(int64_t number, GraphData& graph, SaidLines& said) {
    find_offsets();
    for (const auto& part : parts_) {
        const int64_t local = number - part->first_graph;
        if (local < 0 || local >= static_cast<int64_t>(part->offsets.size())) continue;
        // The reader gets a copy, so reading cannot change the part's own labels, which answers on
        // other threads may be copying.
        LabelMap labels = part->labels;
        PositionedStream db(part->files.database.get());
        const auto at = static_cast<std::size_t>(local);
        uint64_t offset = 0;
        std::unique_ptr<GraphReader_gff> reader;
        if (part->offsets.get(at, offset)) {
            reader = reader_at(labels, db, static_cast<int32_t>(local), offset);
        } else {
            // Its block of places is damaged: the graph is found by reading up to it.
            reader = std::make_unique<GraphReader_gff>(labels, db);
            reader->gotoGraph(static_cast<int32_t>(local));
        }
        // Names and edge labels must be asked for before readGraph, since data_of needs both
        // afterwards.
        reader->keep_names(true);
        EdgeLabelIds edge_texts;
        reader->learn_edge_labels(edge_texts);
        MstlGraph read(static_cast<int>(local));
        if (!reader->readGraph(&read)) {
            gathering(said).problem(part->db_file, "graph " + std::to_string(number) +
                                                       " cannot be read; run `omvik build " + part->db_file + "`");
            return false;
        }
        // texts_by_id is called after the read, so that it covers any label id the reader added to
        // the copy.
        graph = data_of(read, texts_by_id(labels), reader->graph_name(), reader->edge_labels(), edge_texts);
        return true;
    }
    gathering(said).problem(path_, "has no graph " + std::to_string(number));
    return false;
}

// Works from the path alone, not from the parts held open.
int OpenedDatabase::info(const std::string& format, bool check, std::string& text, SaidLines& said) const {
    InfoOptions options;
    options.db = path_;
    options.format = format;
    options.check = check;
    return info_report(options, gathering(said), text);
}

// Takes no lock beyond the one in find_offsets; labels, queries and settings are local to the
// call, which lets answers run side by side. The query text must hold a graph, as queries[0] is
// used throughout.
Answer OpenedDatabase::answer(const std::string& query_text, const std::vector<int>& any_charge,
                              const QueryOptions& options, const std::atomic<bool>& interrupt, OutputBuffer& records,
                              RunThreads& threads) {
    Answer answer;
    const Reporter report = gathering(answer.said);
    // Read with a copy of the first part's labels: a label the database has
    // not seen gets an id of this query alone, and finds nothing.
    LabelMap labels = parts_[0]->labels;
    std::vector<QueryGraph> queries;
    if (!read_query_text(query_text, "query", labels, false, report, queries)) {
        answer.failure = Answer::Failure::query;
        answer.status = ExitStatus::kFailed;
        return answer;
    }
    if (Problem too_large = matching_limit_exceeded(*queries[0].graph)) {
        report.problem("query", "cannot be searched: " + too_large.text());
        answer.failure = Answer::Failure::query;
        answer.status = ExitStatus::kFailed;
        return answer;
    }
    const std::vector<const std::string*> texts = texts_by_id(labels);
    for (int node : any_charge) {
        const auto found = queries[0].graph->nodes.find(node);
        // Nodes the query does not have, or that carry no label, are passed over silently.
        if (found != queries[0].graph->nodes.end() && found->second.label >= 0)
            accept_any_charge(options, node, *texts[static_cast<std::size_t>(found->second.label)], queries[0]);
    }
    // Found before any answer reads them, so that none is written while
    // another answer reads.
    find_offsets();

    RunSettings settings = run_settings_of(options);
    settings.interrupt = &interrupt;
    settings.lent_threads = &threads;

    const RunInputs inputs = inputs_over(parts_, queries, labels);
    ExitStatus status;
    StringTarget stats;
    {
        // The block ends the buffer's life before stats.bytes is moved out, so it cannot write
        // into a string already taken.
        OutputBuffer stats_line(stats);
        answer_queries(inputs, settings, records, &stats_line, report, status, {});
    }
    records.flush();
    answer.stats = std::move(stats.bytes);
    answer.status = status.code();
    // Query failures have returned above, so a failed status here is put down to the database.
    if (answer.status == ExitStatus::kFailed) answer.failure = Answer::Failure::database;
    answer.timed_out = status.any_timed_out();
    return answer;
}

}  // namespace omvik::python
