/*
 * Writes the statistics line of a query and reads it back through the same key tables, which keeps
 * the two directions in step. Reading consumes a view from the front, key and value in turn, and
 * accepts no other order or spacing. Times are whole microseconds on both sides, so summing them
 * involves no rounding.
 */
#include "omvik/output/stats_lines.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace omvik {

namespace {

// Each key carries the punctuation before it. The order must match the arrays in parse_stats_line
// and stats_line, which are paired with it by index.
constexpr const char* kCountKeys[] = {"{\"query\":", ",\"candidates\":", ",\"graphs\":", ",\"matches\":"};
constexpr const char* kSecondKeys[] = {",\"load_seconds\":", ",\"filter_seconds\":", ",\"verify_seconds\":"};

bool take(std::string_view& text, std::string_view expected) {
    if (text.substr(0, expected.size()) != expected) return false;
    text.remove_prefix(expected.size());
    return true;
}

bool take_number(std::string_view& text, uint64_t& value) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for 64 bits ends here.
    if (error != std::errc()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

// "12.345678": whole seconds, a dot, six decimals.
bool take_seconds(std::string_view& text, uint64_t& microseconds) {
    uint64_t whole = 0, fraction = 0;
    if (!take_number(text, whole) || !take(text, ".")) return false;
    // The shrinking of the view counts the decimals, leading zeros included: "12.000050" passes
    // and gives 12000050, "12.5" is refused.
    const std::size_t before = text.size();
    if (!take_number(text, fraction) || before - text.size() != 6) return false;
    // Tests by division whether the sum below would overflow, before computing it.
    if (whole > (std::numeric_limits<uint64_t>::max() - fraction) / 1000000) return false;
    microseconds = whole * 1000000 + fraction;
    return true;
}

void put_seconds(std::string& line, uint64_t microseconds) {
    std::string fraction = std::to_string(microseconds % 1000000);
    // Pads the fraction to six digits: 12000050 has the fraction "50", gets four zeros and becomes
    // "12.000050".
    line += std::to_string(microseconds / 1000000) + "." + std::string(6 - fraction.size(), '0') + fraction;
}

}  // namespace

// The query number is not touched, so the caller must pair figures of the same query.
void QueryStats::add(const QueryStats& other) {
    candidates += other.candidates;
    graphs += other.graphs;
    matches += other.matches;
    load_us += other.load_us;
    filter_us += other.filter_us;
    verify_us += other.verify_us;
}

// Fields are stored as they are read, so after a false result `stats` may be partly overwritten.
bool parse_stats_line(std::string_view line, QueryStats& stats) {
    uint64_t* counts[] = {&stats.query, &stats.candidates, &stats.graphs, &stats.matches};
    uint64_t* seconds[] = {&stats.load_us, &stats.filter_us, &stats.verify_us};
    for (int i = 0; i < 4; ++i)
        if (!take(line, kCountKeys[i]) || !take_number(line, *counts[i])) return false;
    for (int i = 0; i < 3; ++i)
        if (!take(line, kSecondKeys[i]) || !take_seconds(line, *seconds[i])) return false;
    // Nothing may follow the brace, not even a newline.
    return line == "}";
}

uint64_t microseconds_of(double seconds) {
    // The comparison also turns a NaN into 0. 1.2345678 seconds become 1234568.
    return seconds > 0 ? static_cast<uint64_t>(std::llround(seconds * 1e6)) : 0;
}

std::string stats_line(const QueryStats& stats) {
    const uint64_t counts[] = {stats.query, stats.candidates, stats.graphs, stats.matches};
    const uint64_t seconds[] = {stats.load_us, stats.filter_us, stats.verify_us};
    std::string line;
    for (int i = 0; i < 4; ++i) line += kCountKeys[i] + std::to_string(counts[i]);
    for (int i = 0; i < 3; ++i) {
        line += kSecondKeys[i];
        put_seconds(line, seconds[i]);
    }
    return line + "}\n";
}

}  // namespace omvik
