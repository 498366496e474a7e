#pragma once
// A sharded collection as the commands take it: its manifest, read and
// checked, the shards a command asks for, and those shards opened as
// database parts for a query.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "omvik/options.h"
#include "omvik/output/reporter.h"
#include "omvik/query/database_part.h"
#include "omvik/shards/manifest.h"

namespace omvik {

// Reads the manifest `path` for a command; false after saying what is
// wrong, or that `path` is a database, not a manifest, when `what_needs_it`
// (e.g. "--plan") asks for one.
bool open_manifest(const std::string& path, const std::string& what_needs_it, const Reporter& report,
                   Manifest& manifest);

// Every shard (`shard` -1) or the one given; false after saying the
// manifest has no such shard.
bool select_shards(const Manifest& manifest, int64_t shard, const Reporter& report, std::vector<std::size_t>& numbers);

// Says each shard of `numbers` whose file is not as the manifest records it
// (missing, or of another size or modification time); true when none is.
bool check_shard_files(const Manifest& manifest, const std::vector<std::size_t>& numbers, const Reporter& report);

// Says each shard of `numbers` whose graph count is not the one the
// manifest records, since every later shard's graph numbers rest on it;
// true when none is. A shard's count is its sidecar's where that describes
// the shard as it stands, else the shard is read for it (by the build's
// rules). The shards' files are checked first (check_shard_files).
bool check_shard_counts(const Manifest& manifest, const std::vector<std::size_t>& numbers, const Reporter& report);

// What a shard holding `found` graphs says against the manifest's
// `recorded`, or an empty string when they agree.
std::string graph_count_problem(uint64_t found, uint64_t recorded);

// Whether shard `shard`'s bytes are those the manifest records (their
// fingerprint); false after saying why not. Reads the whole file.
bool check_shard_content(const Manifest& manifest, std::size_t shard, const Reporter& report);

// The shards `numbers`, their files and graph counts checked, each opened as a part with its
// own fresh index (built first with --build), numbered from its first
// global graph. False after saying what could not be used.
bool open_shards(const Manifest& manifest, const std::vector<std::size_t>& numbers, const QueryOptions& options,
                 const Reporter& report, std::vector<std::unique_ptr<DatabasePart>>& parts);

}  // namespace omvik
