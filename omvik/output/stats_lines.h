#pragma once
// The --stats lines of a query (one JSON object a line, keys in this
// order): {"query":Q,"candidates":N,"graphs":N,"matches":N,
// "load_seconds":S,"filter_seconds":S,"verify_seconds":S}, seconds with
// six decimals. omvik merge reads the shards' lines and writes their sums.

#include <cstdint>
#include <string>
#include <string_view>

namespace omvik {

struct QueryStats {
    uint64_t query = 0;
    uint64_t candidates = 0, graphs = 0, matches = 0;
    // Microseconds, the lines' own precision, so that sums are exact.
    uint64_t load_us = 0, filter_us = 0, verify_us = 0;

    // Adds another shard's figures of the same query.
    void add(const QueryStats& other);
};

// Reads one line (without its '\n'); false when it is not a stats line.
bool parse_stats_line(std::string_view line, QueryStats& stats);

// `seconds` in the lines' microseconds, rounded; 0 for a negative time.
uint64_t microseconds_of(double seconds);

// The line of `stats`, with its '\n'.
std::string stats_line(const QueryStats& stats);

}  // namespace omvik
