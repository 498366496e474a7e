#pragma once
// Cutting a database text into shards. Each shard is the exact bytes of the
// source from one graph's header up to the next shard's first header (the
// first shard from the start of the file, the last to its end), so that the
// shards put together are the source. One forward pass of the reader finds
// the headers and reads every graph by omvik build's rules; the bytes are
// copied a little behind it through a second descriptor, so that no more
// than one graph and one block of bytes are held at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "omvik/output/progress_line.h"
#include "omvik/output/reporter.h"
#include "omvik/shards/manifest.h"

namespace omvik {

// Where the cuts fall: exactly one of the two is set.
struct SplitRule {
    // Shard i begins with the first graph whose header starts at or after
    // byte i·size/shards; a shard no header falls in is empty.
    uint64_t shards = 0;
    // A new shard every `graphs_per_shard` graphs; at least one shard.
    uint64_t graphs_per_shard = 0;
};

struct SplitTarget {
    std::string folder;
    std::size_t first_number = 0;  // the first shard is shard_file_name(first_number)
    int64_t first_graph = 0;       // the global number of the source's graph 0
};

// "shard-3.txt".
std::string shard_file_name(std::size_t number);

// Reads `source` and writes its shards into the target's folder, each
// through a temporary file renamed into place; true with `shards`
// describing them. A source omvik build would refuse (a reading problem; an
// edge naming an undeclared node under `strict`), a source that changes
// while it is read, or a shard that cannot be written is said through
// `report`, the shards already written are removed, and the result is false.
bool split_database(const std::string& source, const SplitRule& rule, const SplitTarget& target, bool strict,
                    ProgressLine& progress, const Reporter& report, std::vector<ManifestShard>& shards);

}  // namespace omvik
