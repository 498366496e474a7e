#pragma once
// What makes the shard answers of a run belong together: the bytes of the
// query files and every option that shapes the records (format, mode,
// names, unique, max-per-graph, limit, timeout, strict, the queries given
// as SMILES and how molecules become graphs), not the threads or the
// paths. Its fingerprint goes into each shard result's trailer, and its hex
// digits are the run's name when none is given.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "omvik/options.h"
#include "omvik/output/reporter.h"

namespace omvik {

// The options of `options` that shape the records, as a command line
// gives them: (option, value), the value empty for a flag. Each shard's
// command of a plan passes them on.
std::vector<std::pair<std::string, std::string>> record_options(const QueryOptions& options);

// The fingerprint ("crc32:…") of the query files and options of `options`,
// or an empty string after saying which query file could not be read.
std::string run_fingerprint(const QueryOptions& options, const Reporter& report);

// The run name a fingerprint gives: its hex digits.
std::string default_run_name(const std::string& fingerprint);

// A run name names a folder of DIR/runs: 1 to 64 letters, digits, '-', '_'
// or '.', not beginning with '.'.
bool is_run_name(std::string_view name);

}  // namespace omvik
