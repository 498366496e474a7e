// omvik build over a manifest: each shard's index built on its own, one
// shard after another on all the command's threads, so that the memory a
// build needs is that of the largest shard; or one shard alone (--shard I);
// or the shards' commands (--plan).

#include <chrono>

#include "omvik/build/database_build.h"
#include "omvik/commands/sharded_commands.h"
#include "omvik/output/elapsed_seconds.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/human_numbers.h"
#include "omvik/shards/command_plan.h"
#include "omvik/shards/sharded_database.h"
#include "omvik/shards/shell_quote.h"

namespace omvik {

namespace {

// The plan, once every shard's file stands as the manifest records it.
int print_build_plan(const BuildOptions& options, const Manifest& manifest, const Reporter& report) {
    std::vector<std::size_t> every;
    select_shards(manifest, -1, report, every);
    if (!check_shard_files(manifest, every, report)) return ExitStatus::kFailed;
    const std::vector<ShellLine> lines = shard_plan_lines(manifest, "build", [&](ShellLine& line) {
        if (options.partial) line.word("--partial");
        if (options.strict) line.word("--strict");
        if (options.jobs_given) line.word("--jobs").value(std::to_string(options.threads));
        if (options.progress.quiet) line.word("--quiet");
    });
    return print_plan(lines, report);
}

}  // namespace

int run_sharded_build(const BuildOptions& options) {
    const Clock::time_point started = Clock::now();
    Reporter report;
    Manifest manifest;
    if (!open_manifest(options.db, options.plan ? "--plan" : "--shard", report, manifest)) return ExitStatus::kFailed;
    if (options.plan) return print_build_plan(options, manifest, report);
    std::vector<std::size_t> numbers;
    if (!select_shards(manifest, options.shard, report, numbers)) return ExitStatus::kFailed;
    if (!check_shard_files(manifest, numbers, report)) return ExitStatus::kFailed;

    // A shard that fails leaves the others to be built: a rerun then needs
    // only the ones said.
    bool all = true;
    uint64_t graphs = 0, index_bytes = 0;
    for (std::size_t shard : numbers) {
        BuildOptions one = options;
        one.db = manifest.shard_path(shard);
        if (!build_database_index(one, report, false)) {
            all = false;
            continue;
        }
        graphs += manifest.shards[shard].graphs;
        FileStamp index;
        if (stamp_of(one.db + ".index", index)) index_bytes += index.size;
    }
    if (!all) return ExitStatus::kFailed;
    if (!options.progress.quiet) {
        report.note(counted(numbers.size(), "shard", "shards") + ": " + counted(graphs, "graph", "graphs") + ", " +
                    megabytes(index_bytes) + " of indexes, " + seconds_text(seconds_between(started, Clock::now()), 2));
    }
    return ExitStatus::kFound;
}

}  // namespace omvik
