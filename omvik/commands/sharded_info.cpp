// omvik info over a manifest: what the collection holds, summed over its
// shards (labels counted once over all of them, as in the database they were
// cut from), and how each shard's index stands. With --check, as for one
// database, each shard's sidecar is checked against its shard and index,
// and its edge-triple counts against its shard; a shard whose index is not
// fresh or whose sidecar or counts are not sound fails the command; and each
// shard's content fingerprint is checked against the manifest's.

#include "engine/query/edge_triples.h"
#include "engine/query/index_sidecar.h"
#include "engine/query/index_state.h"
#include "omvik/commands/sharded_commands.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/human_numbers.h"
#include "omvik/output/index_state_lines.h"
#include "omvik/output/json_text.h"
#include "omvik/query/database_contents.h"
#include "omvik/shards/sharded_database.h"

namespace omvik {

namespace {

struct ShardIndex {
    std::string file;
    IndexState state;
    std::string sidecar_file;
    SidecarCheck sidecar{SidecarCheck::State::missing, {}};
    // Said for a shard with edge labels, or where the file stands.
    std::string triples_file;
    SidecarCheck triples{SidecarCheck::State::missing, {}};
    bool triples_said = false;
};

bool sound(const SidecarCheck& check) {
    return check.state == SidecarCheck::State::fresh || check.state == SidecarCheck::State::missing;
}

// Whether a checked shard's index can answer: fresh, and its sidecar and
// edge-triple counts sound or missing.
bool sound(const ShardIndex& index) {
    return index.state.kind == IndexState::Kind::fresh && sound(index.sidecar) && sound(index.triples);
}

// The first index that is not fresh, or the last one.
const ShardIndex& worst_of(const std::vector<ShardIndex>& indexes) {
    for (const ShardIndex& index : indexes)
        if (index.state.kind != IndexState::Kind::fresh) return index;
    return indexes.back();
}

std::string tsv_text(const Manifest& manifest, const DatabaseContents& contents, uint64_t labels,
                     const std::vector<ShardIndex>& indexes, bool check) {
    std::string text = manifest.path + ": " + counted(manifest.shards.size(), "shard", "shards") + ", " +
                       counted(contents.graphs, "graph", "graphs") + ", " + counted(contents.nodes, "node", "nodes") +
                       ", " + counted(contents.edges, "edge", "edges") + ", " + counted(labels, "label", "labels") +
                       edge_label_text(contents) + "\n";
    for (const ShardIndex& index : indexes) {
        append_index_line(text, index.file, index.state);
        if (check) append_sidecar_line(text, index.sidecar_file, index.sidecar);
        if (index.triples_said) append_sidecar_line(text, index.triples_file, index.triples);
    }
    return text;
}

std::string jsonl_text(const Manifest& manifest, const DatabaseContents& contents, uint64_t labels,
                       const std::vector<ShardIndex>& indexes, bool check) {
    std::string text = "{\"database\":";
    append_json_string(text, manifest.path);
    text += ",\"shards\":" + std::to_string(manifest.shards.size()) + ",\"graphs\":" + std::to_string(contents.graphs) +
            ",\"nodes\":" + std::to_string(contents.nodes) + ",\"edges\":" + std::to_string(contents.edges) +
            ",\"labels\":" + std::to_string(labels) + edge_label_fields(contents) + ",";
    const ShardIndex& worst = worst_of(indexes);
    IndexState summed = worst.state;
    summed.bytes = summed.paths = 0;
    for (const ShardIndex& index : indexes) {
        summed.bytes += index.state.bytes;
        summed.paths += index.state.paths;
    }
    std::string reason;
    if (worst.state.kind != IndexState::Kind::fresh)
        reason = worst.file + (worst.state.reason.empty() ? "" : ": " + worst.state.reason);
    append_index_fields(text, summed, reason);
    text += ",\"indexes\":[";
    for (const ShardIndex& index : indexes) {
        if (&index != &indexes.front()) text += ',';
        text += "{\"index\":";
        append_json_string(text, index.file);
        text += ',';
        append_index_fields(text, index.state, index.state.reason);
        if (check) append_sidecar_fields(text, index.sidecar_file, index.sidecar);
        if (index.triples_said) append_beside_fields(text, "triples", index.triples_file, index.triples);
        text += '}';
    }
    return text + "]}\n";
}

}  // namespace

int sharded_info_report(const InfoOptions& options, const Reporter& report, std::string& text) {
    Manifest manifest;
    if (!open_manifest(options.db, "info", report, manifest)) return ExitStatus::kFailed;
    std::vector<std::size_t> numbers;
    select_shards(manifest, -1, report, numbers);
    if (!check_shard_files(manifest, numbers, report)) return ExitStatus::kFailed;

    DatabaseContents contents;
    LabelMap labels;  // of all shards, so that each label counts once
    std::vector<ShardIndex> indexes;
    bool all = true;
    for (std::size_t shard : numbers) {
        const std::string path = manifest.shard_path(shard);
        if (options.check && !check_shard_content(manifest, shard, report)) {
            all = false;
            continue;
        }
        const uint64_t graphs_before = contents.graphs, labelled_before = contents.labelled_edges;
        std::string problem = add_contents(path, contents, labels);
        if (problem.empty()) problem = graph_count_problem(contents.graphs - graphs_before, manifest.shards[shard].graphs);
        if (!problem.empty()) {
            report.problem(path, problem);
            all = false;
            continue;
        }
        MappedIndex index;
        LabelMap index_labels;
        OCPTree tree;
        ShardIndex shard_index;
        shard_index.file = path + ".index";
        shard_index.state = load_index(path, index, index_labels, tree);
        shard_index.sidecar_file = sidecar_file(path);
        // The sidecar is checked against the whole index, so only beside one that loaded.
        const IndexState::Kind kind = shard_index.state.kind;
        if (options.check && (kind == IndexState::Kind::fresh || kind == IndexState::Kind::stale))
            shard_index.sidecar = check_index_sidecar(path, index);
        shard_index.triples_file = edge_triples_file(path);
        if (options.check) shard_index.triples = check_edge_triples(path);
        shard_index.triples_said = options.check && (contents.labelled_edges > labelled_before ||
                                                     shard_index.triples.state != SidecarCheck::State::missing);
        indexes.push_back(std::move(shard_index));
    }
    if (!all) return ExitStatus::kFailed;
    const uint64_t label_count = labels.ids.size();
    text = options.format == "jsonl" ? jsonl_text(manifest, contents, label_count, indexes, options.check)
                                     : tsv_text(manifest, contents, label_count, indexes, options.check);
    if (options.check)
        for (const ShardIndex& index : indexes)
            if (!sound(index)) return ExitStatus::kFailed;
    return ExitStatus::kFound;
}

}  // namespace omvik
