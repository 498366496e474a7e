/*
 * Copies a query command's options into the runner's settings, deriving only the format and the
 * result mode.
 */
#include "omvik/query/query_settings.h"

namespace omvik {

ResultMode mode_of(const QueryOptions& options) {
    // The order decides when several are set: total with count gives total.
    if (options.total) return ResultMode::total;
    if (options.count) return ResultMode::count;
    if (options.graphs || options.records) return ResultMode::graphs;
    return ResultMode::matches;
}

RunSettings run_settings_of(const QueryOptions& options) {
    RunSettings settings;
    // Any other string, even an unknown one, falls back to tsv without an error here.
    settings.format = options.format == "jsonl" ? OutputFormat::jsonl : OutputFormat::tsv;
    settings.mode = mode_of(options);
    settings.names = options.names;
    settings.unique = options.unique;
    settings.strict = options.strict;
    settings.max_per_graph = options.max_per_graph;
    settings.limit = options.limit;
    settings.timeout = options.timeout;
    settings.threads = options.threads;
    return settings;
}

}  // namespace omvik
