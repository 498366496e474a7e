// omvik shard: a database cut into shards, each a contiguous range of its
// graphs, and the manifest that names them; or one more shard added to a
// manifest (--append), the others left as they are. A database in another
// format is cut as its conversion, the text database omvik build indexes.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "engine/io/input_file.h"
#include "omvik/convert/database_source.h"
#include "omvik/options.h"
#include "omvik/output/elapsed_seconds.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/human_numbers.h"
#include "omvik/output/progress_line.h"
#include "omvik/output/reporter.h"
#include "omvik/shards/database_split.h"
#include "omvik/shards/manifest.h"
#include "omvik/shards/sharded_database.h"

namespace omvik {

namespace {

// More shards than any collection needs: a larger count is a slip.
constexpr uint64_t kMostShards = 100000;

// Adds up the recorded graphs and file sizes of the shards it is given. After --append these are
// the added shard alone, not the whole collection.
void say_summary(const ShardOptions& options, const std::vector<ManifestShard>& shards, Clock::time_point started,
                 const Reporter& report) {
    if (options.progress.quiet) return;
    uint64_t graphs = 0, bytes = 0;
    for (const ManifestShard& shard : shards) {
        graphs += shard.graphs;
        bytes += shard.stamp.size;
    }
    report.note(counted(shards.size(), "shard", "shards") + ": " + counted(graphs, "graph", "graphs") + ", " +
                megabytes(bytes) + ", " + seconds_text(seconds_between(started, Clock::now()), 2));
}

// The text database `db` stands for, as omvik build takes it: a database in
// another format is converted first. nullopt after a failure, said.
std::optional<std::string> text_database_of(const ShardOptions& options, const std::string& db, const Reporter& report) {
    // Only the options set here reach the conversion; the other build options keep their defaults.
    BuildOptions build;
    build.db = db;
    build.source = options.source;
    build.strict = options.strict;
    build.threads = options.threads;
    build.progress = options.progress;
    const std::optional<BuildOptions> resolved = with_text_database(build, report);
    if (!resolved) return std::nullopt;
    return resolved->db;
}

// Takes back shards that no manifest came to name. Results of unlink are ignored, so one file that
// cannot be removed does not keep the others from being tried.
void remove_shards(const std::string& folder, const std::vector<ManifestShard>& shards) {
    for (const ManifestShard& shard : shards) ::unlink((folder + "/" + shard.name).c_str());
}

// The manifest is written last, once its shards are cut, so a run stopped midway leaves no new
// manifest naming shards that were never made. Success is returned as kFound.
int cut_database(const ShardOptions& options, ProgressLine& progress, const Reporter& report) {
    const Clock::time_point started = Clock::now();
    if (is_manifest(options.db)) {
        report.problem(options.db, "a manifest, not a database: --append NEW adds a shard to it");
        return ExitStatus::kFailed;
    }
    const std::optional<std::string> db = text_database_of(options, options.db, report);
    if (!db) return ExitStatus::kFailed;
    // The limit itself is allowed: 100000 passes and 100001 is refused.
    if (options.into > kMostShards) {
        report.problem("--into " + std::to_string(options.into) + ": at most " + with_thousands(kMostShards) +
                       " shards");
        return ExitStatus::kFailed;
    }
    InputFailure failure;
    // Tried here so that an unreadable database is refused before the output folder is made.
    const int source = open_regular_file(*db, failure);
    if (source < 0) {
        report.problem(*db, failure.detail);
        return ExitStatus::kFailed;
    }
    ::close(source);
    std::error_code error;
    // False without an error means the folder was there before. The answer is kept because the
    // cleanup below may remove only a folder this run made.
    const bool made_folder = std::filesystem::create_directories(options.output, error);
    if (error) {
        report.problem(options.output, "cannot create the folder (" + error.message() + ")");
        return ExitStatus::kFailed;
    }
    const std::string manifest_path = options.output + "/" + kManifestName;
    struct stat existing;
    // lstat also finds a symbolic link whose target is gone, so such a link counts as a manifest
    // already there. A folder that holds one was not made by this run, so there is nothing to take
    // back.
    if (::lstat(manifest_path.c_str(), &existing) == 0) {
        report.problem(manifest_path, "already there: shard into another folder, or add a shard with --append");
        return ExitStatus::kFailed;
    }
    // Both ways of sizing shards are passed on for split_database to apply. The target's numbering
    // keeps its defaults, where append_shard sets it to follow the shards already there.
    SplitRule rule;
    rule.shards = options.into;
    rule.graphs_per_shard = options.graphs_per_shard;
    SplitTarget target;
    target.folder = options.output;
    std::vector<ManifestShard> shards;
    bool kept = split_database(*db, rule, target, options.strict, progress, report, shards);
    if (kept) {
        // A Problem that tests true is a failure. The shards are then already on disk and have to
        // be removed here, and `kept` leads on to the same folder cleanup as a failed split.
        Problem problem = write_manifest(manifest_path, shards);
        if (problem) {
            report.problem(manifest_path, problem.text() + "; no shard was kept");
            remove_shards(options.output, shards);
            kept = false;
        }
    }
    // rmdir removes only an empty folder, so one that still holds something stays.
    if (!kept) {
        // A folder made for the shards goes with them.
        if (made_folder) ::rmdir(options.output.c_str());
        return ExitStatus::kFailed;
    }
    say_summary(options, shards, started, report);
    return ExitStatus::kFound;
}

// Checks the recorded collection first, then cuts the new database into one shard, and replaces
// the manifest last. Each earlier return leaves the manifest as it was.
int append_shard(const ShardOptions& options, ProgressLine& progress, const Reporter& report) {
    const Clock::time_point started = Clock::now();
    Manifest manifest;
    if (!open_manifest(options.db, "--append", report, manifest)) return ExitStatus::kFailed;
    if (is_manifest(options.append)) {
        report.problem(options.append, "a manifest, not a database: --append adds a database as a shard");
        return ExitStatus::kFailed;
    }
    // The shards already there must be the ones recorded, or the manifest
    // would grow over a collection that is no longer what it says.
    std::vector<std::size_t> numbers;
    // -1 asks for every shard, since the whole collection has to be checked and not just its last
    // shard.
    select_shards(manifest, -1, report, numbers);
    // The files of all shards are checked before the content of each, and the first mismatch ends
    // the append before anything is converted or cut.
    if (!check_shard_files(manifest, numbers, report)) return ExitStatus::kFailed;
    for (std::size_t shard : numbers)
        if (!check_shard_content(manifest, shard, report)) return ExitStatus::kFailed;

    SplitTarget target;
    target.folder = manifest.folder;
    // The new shard carries on from the old ones. With 3 shards, numbered from 0, that hold 250
    // graphs together, it takes number 3 and its first graph is number 250.
    target.first_number = manifest.shards.size();
    target.first_graph = manifest.graphs();
    const std::string name = shard_file_name(target.first_number);
    // The file name follows from the number alone, yet a manifest may list that name for another
    // shard. Taking it again would make two entries share one file.
    for (const ManifestShard& shard : manifest.shards)
        if (shard.name == name) {
            report.problem(manifest.path, "names " + name + " already, the name a new shard takes");
            return ExitStatus::kFailed;
        }
    // Converted only after the manifest and its shards have passed, so a refused append costs no
    // conversion.
    const std::optional<std::string> added_db = text_database_of(options, options.append, report);
    if (!added_db) return ExitStatus::kFailed;
    SplitRule rule;
    // Always one shard, whatever sizes the options hold.
    rule.shards = 1;
    std::vector<ManifestShard> added;
    if (!split_database(*added_db, rule, target, options.strict, progress, report, added)) return ExitStatus::kFailed;
    // A copy is extended, with the new shard at the end, so the numbers and graph ranges of the
    // earlier shards do not move.
    std::vector<ManifestShard> shards = manifest.shards;
    shards.insert(shards.end(), added.begin(), added.end());
    Problem problem = write_manifest(manifest.path, shards);
    if (problem) {
        report.problem(manifest.path, problem.text() + "; the manifest is as it was");
        // Only the added shard is removed; the folder and the earlier shards belong to the
        // manifest that still stands.
        remove_shards(manifest.folder, added);
        return ExitStatus::kFailed;
    }
    say_summary(options, added, started, report);
    return ExitStatus::kFound;
}

}  // namespace

int run_shard(const ShardOptions& options) {
    // Declared before `report`, which points to it, so it outlives the reporter. Both commands
    // below share the pair, and an empty `append` means a new collection is cut.
    ProgressLine progress(STDERR_FILENO, options.progress.wanted());
    Reporter report(&progress);
    return options.append.empty() ? cut_database(options, progress, report) : append_shard(options, progress, report);
}

}  // namespace omvik
