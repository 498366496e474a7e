/*
 * Takes a command from a manifest path to opened shards in steps: the manifest is read, shard
 * numbers are picked from it, files and then graph counts are checked, and the shards are opened
 * as parts. The numbers index manifest.shards with no further range check, so they must come from
 * select_shards or be known to be in range. Problems go to the reporter and show to the caller as
 * false. Loops over several shards go on past a bad one, so that one run names each shard that
 * fails the same check.
 */
#include "omvik/shards/sharded_database.h"

#include "engine/io/fingerprint.h"
#include "engine/query/index_sidecar.h"
#include "omvik/output/human_numbers.h"
#include "omvik/query/database_contents.h"

namespace omvik {

bool open_manifest(const std::string& path, const std::string& what_needs_it, const Reporter& report,
                   Manifest& manifest) {
    std::string problem;
    if (!is_manifest(path)) {
        // A file that cannot be opened says why; one that opens is a database.
        FileStamp unused;
        report.problem(path, stamp_of(path, unused) ? "a database, not a manifest: " + what_needs_it +
                                                          " takes the manifest omvik shard writes"
                                                    : unstamped_reason(path));
        return false;
    }
    problem = read_manifest(path, manifest);
    if (!problem.empty()) {
        report.problem(path, problem);
        return false;
    }
    return true;
}

bool select_shards(const Manifest& manifest, int64_t shard, const Reporter& report, std::vector<std::size_t>& numbers) {
    // Emptied first, so a refused shard number leaves no earlier selection behind.
    numbers.clear();
    // Any negative number selects all, not just -1: with three shards the result is 0, 1, 2.
    if (shard < 0) {
        for (std::size_t i = 0; i < manifest.shards.size(); ++i) numbers.push_back(i);
        return true;
    }
    // Negative values have returned by now, so the cast cannot turn one into a huge number. With
    // three shards, 2 is the last accepted and 3 is refused.
    if (static_cast<uint64_t>(shard) >= manifest.shards.size()) {
        report.problem(manifest.path, "has no shard " + std::to_string(shard) + " (its shards are 0 to " +
                                          std::to_string(manifest.shards.size() - 1) + ")");
        return false;
    }
    numbers.push_back(static_cast<std::size_t>(shard));
    return true;
}

bool check_shard_files(const Manifest& manifest, const std::vector<std::size_t>& numbers, const Reporter& report) {
    bool all = true;
    for (std::size_t number : numbers) {
        std::string problem = shard_file_problem(manifest, number);
        if (problem.empty()) continue;
        report.problem(manifest.shard_path(number), problem);
        all = false;
    }
    return all;
}

std::string graph_count_problem(uint64_t found, uint64_t recorded) {
    if (found == recorded) return {};
    return "holds " + counted(found, "graph", "graphs") + ", the manifest records " + with_thousands(recorded);
}

namespace {

// Counts the graphs of `db` into `graphs`: an empty string, or what kept
// them from being counted.
std::string count_graphs(const std::string& db, uint64_t& graphs) {
    IndexSidecar sidecar;
    FileStamp database;
    // The sidecar's count is used only if the stamp it recorded equals the database's present one;
    // a stale sidecar would give the count of an earlier file.
    if (read_index_sidecar(sidecar_file(db), sidecar).outcome == SidecarOutcome::loaded && stamp_of(db, database) &&
        database == sidecar.database) {
        graphs = sidecar.graph_offsets.size();
        return {};
    }
    DatabaseContents contents;
    LabelMap labels;
    std::string problem = add_contents(db, contents, labels);
    // Set even when reading failed, so the caller must look at the returned problem before using
    // the count.
    graphs = contents.graphs;
    return problem;
}

}  // namespace

bool check_shard_counts(const Manifest& manifest, const std::vector<std::size_t>& numbers, const Reporter& report) {
    // A shard with a file problem ends the check here, before any shard is read through for its
    // count.
    if (!check_shard_files(manifest, numbers, report)) return false;
    bool all = true;
    for (std::size_t number : numbers) {
        uint64_t graphs = 0;
        std::string problem = count_graphs(manifest.shard_path(number), graphs);
        // Compared only after a successful count; otherwise a partial count would replace the real
        // reason.
        if (problem.empty()) problem = graph_count_problem(graphs, manifest.shards[number].graphs);
        if (problem.empty()) continue;
        report.problem(manifest.shard_path(number), problem);
        all = false;
    }
    return all;
}

bool check_shard_content(const Manifest& manifest, std::size_t shard, const Reporter& report) {
    const std::string path = manifest.shard_path(shard);
    std::string problem;
    const std::string found = fingerprint_file(path, problem);
    if (!problem.empty()) {
        report.problem(path, problem);
        return false;
    }
    // Finds changed bytes even where size and modification time still match, which
    // check_shard_files lets pass. open_shards does not make this check.
    if (found == manifest.shards[shard].fingerprint) return true;
    report.problem(path, "its content is not what the manifest records (fingerprint " +
                             manifest.shards[shard].fingerprint + " recorded, " + found + " found)");
    return false;
}

bool open_shards(const Manifest& manifest, const std::vector<std::size_t>& numbers, const QueryOptions& options,
                 const Reporter& report, std::vector<std::unique_ptr<DatabasePart>>& parts) {
    if (!check_shard_counts(manifest, numbers, report)) return false;
    bool all = true;
    for (std::size_t number : numbers) {
        std::unique_ptr<DatabasePart> part = open_database_part(manifest.shard_path(number), options, report);
        if (!part) {
            // Parts already opened stay in `parts`, which is appended to and not cleared, so on
            // false it may hold only some of the shards.
            all = false;
            continue;
        }
        part->first_graph = manifest.shards[number].first_graph;
        parts.push_back(std::move(part));
    }
    return all;
}

}  // namespace omvik
