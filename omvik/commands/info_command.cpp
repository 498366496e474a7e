// omvik info: what a database holds and how its index stands.

#include "engine/query/edge_triples.h"
#include "engine/query/index_sidecar.h"
#include "engine/query/index_state.h"
#include "omvik/commands/info_report.h"
#include "omvik/commands/sharded_commands.h"
#include "omvik/convert/database_source.h"
#include "omvik/options.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/human_numbers.h"
#include "omvik/output/index_state_lines.h"
#include "omvik/output/json_text.h"
#include "omvik/output/reporter.h"
#include "omvik/output/standard_output.h"
#include "omvik/query/database_contents.h"

namespace omvik {

// Builds the text that describes a database and its index, as one JSON line or as plain lines, and
// turns the findings into an exit status. A sharded database is passed on whole to
// sharded_info_report. Otherwise info_report counts the contents, loads the index and, when asked
// to check, compares it with those counts and looks at the sidecar and edge-triple files. These
// findings feed both the text and the status, so they are gathered before either is made. run_info
// then writes the text, and a failed write overrides the status.
int info_report(const InfoOptions& asked, const Reporter& report, std::string& text) {
    if (is_sharded(asked)) return sharded_info_report(asked, report, text);
    const std::optional<InfoOptions> resolved = with_text_database(asked, report);
    if (!resolved) return ExitStatus::kFailed;
    // From here on the resolved options count: for a database in another format, `options.db` is
    // the text database that stands for it, and the index and the files beside it are looked up by
    // that name.
    const InfoOptions& options = *resolved;
    DatabaseContents contents;
    LabelMap labels;
    // An empty string means success. A failure returns with `text` still untouched, so the caller
    // has nothing to write beyond the problem already said.
    if (const std::string problem = add_contents(options.db, contents, labels); !problem.empty()) {
        report.problem(options.db, problem);
        return ExitStatus::kFailed;
    }
    // Taken from the database's own labels. The index fills a separate map below, so its labels
    // cannot change this count.
    const uint64_t label_count = labels.ids.size();

    MappedIndex index;
    LabelMap index_labels;
    OCPTree tree;
    IndexState state = load_index(options.db, index, index_labels, tree);
    // Fills in a reason only where loading gave none; a more exact one from load_index is kept.
    if (state.kind == IndexState::Kind::stale && state.reason.empty())
        state.reason = "older than its database; run `omvik build " + options.db + "`";
    // Times in whole seconds miss an edit in the second of the build; the
    // graphs counted do not.
    if (options.check && state.kind == IndexState::Kind::fresh) {
        // With 100 graphs indexed and 120 in the database, a fresh index turns stale here, and the
        // reason names both numbers. An index already stale is not compared, so its first reason
        // stands.
        const auto indexed = static_cast<uint64_t>(index.graphs_indexed());
        if (indexed != contents.graphs) {
            state.kind = IndexState::Kind::stale;
            state.reason = "it indexes " + counted(indexed, "graph", "graphs") + ", the database holds " +
                           std::to_string(contents.graphs);
        }
    }
    const std::string index_file = options.db + ".index";
    // The sidecar is checked against the whole index, so only beside one that loaded.
    SidecarCheck sidecar{SidecarCheck::State::missing, {}};
    // Stale counts as loaded too, including an index that the graph count above has just made
    // stale. In other states the sidecar stays `missing`, which does not count as a fault below.
    const bool index_whole = state.kind == IndexState::Kind::fresh || state.kind == IndexState::Kind::stale;
    if (options.check && index_whole) sidecar = check_index_sidecar(options.db, index);
    // The edge-triple counts are said of a database with edge labels, or where they stand.
    const SidecarCheck triples = options.check ? check_edge_triples(options.db) : SidecarCheck{SidecarCheck::State::missing, {}};
    // With no labelled edges and no triples file, nothing is said. Labelled edges without the file
    // get a line saying so, and a file that is there is mentioned even if the database has no
    // labelled edges.
    const bool triples_said = options.check && (contents.labelled_edges > 0 || triples.state != SidecarCheck::State::missing);
    if (options.format == "jsonl") {
        // The object is put together by hand, so each piece brings its own commas. The paths go
        // through append_json_string because they may hold characters that JSON must escape.
        text = "{\"database\":";
        append_json_string(text, options.db);
        text += ",\"graphs\":" + std::to_string(contents.graphs) + ",\"nodes\":" + std::to_string(contents.nodes) +
                ",\"edges\":" + std::to_string(contents.edges) + ",\"labels\":" + std::to_string(label_count);
        text += edge_label_fields(contents) + ",\"index\":";
        append_json_string(text, index_file);
        text += ',';
        append_index_fields(text, state, state.reason);
        if (options.check) append_sidecar_fields(text, sidecar_file(options.db), sidecar);
        if (triples_said) append_beside_fields(text, "triples", edge_triples_file(options.db), triples);
        text += "}\n";
    } else {
        text = options.db + ": " + counted(contents.graphs, "graph", "graphs") + ", " + counted(contents.nodes, "node", "nodes") +
               ", " + counted(contents.edges, "edge", "edges") + ", " + counted(label_count, "label", "labels");
        text += edge_label_text(contents) + "\n";
        append_index_line(text, index_file, state);
        if (options.check) append_sidecar_line(text, sidecar_file(options.db), sidecar);
        if (triples_said) append_sidecar_line(text, edge_triples_file(options.db), triples);
    }
    // Asked to check, a fault found is a failure; a missing file beside the index is none.
    const auto sound = [](const SidecarCheck& check) {
        return check.state == SidecarCheck::State::fresh || check.state == SidecarCheck::State::missing;
    };
    // The text is complete by now, so a failed check still shows its findings. Without the check,
    // a stale or missing index is only described and the status stays kDone.
    if (options.check && (state.kind != IndexState::Kind::fresh || !sound(sidecar) || !sound(triples))) return ExitStatus::kFailed;
    return ExitStatus::kDone;
}

int run_info(const InfoOptions& options) {
    const Reporter report;
    std::string text;
    const int status = info_report(options, report, text);
    // Written whatever the status, since a failed check has findings to show. Empty text is
    // skipped, and the status then speaks for itself.
    if (!text.empty() && !write_standard_output(text, report)) return ExitStatus::kFailed;
    return status;
}

}  // namespace omvik
