#pragma once
// omvik build, query and info over a manifest (manifest.h): the same
// commands over every shard of a collection, one shard alone (--shard I),
// or the plan of one command per shard (--plan). Each returns the exit
// status of its subcommand.

#include <string>

#include "omvik/options.h"
#include "omvik/output/reporter.h"
#include "omvik/shards/manifest.h"

namespace omvik {

// Whether a command is one of these: its database is a manifest, or it
// asks for what only a manifest has (a single database is then refused).
inline bool is_sharded(const BuildOptions& options) {
    return options.plan || options.shard >= 0 || is_manifest(options.db);
}
inline bool is_sharded(const QueryOptions& options) {
    return options.plan || options.shard >= 0 || !options.run.empty() || is_manifest(options.db);
}
inline bool is_sharded(const InfoOptions& options) { return is_manifest(options.db); }

int run_sharded_build(const BuildOptions& options);
int run_sharded_query(const QueryOptions& options);
// info's text and exit status, as info_report gives them.
int sharded_info_report(const InfoOptions& options, const Reporter& report, std::string& text);

}  // namespace omvik
