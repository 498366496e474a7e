#pragma once
// Numbers for people to read on standard error: the same text whatever the
// locale, so that messages stay comparable between machines.

#include <cstdint>
#include <string>

namespace omvik {

// "19,658": a comma between every group of three digits.
std::string with_thousands(std::uint64_t value);

// "8.7 MB": megabytes of 10^6 bytes, rounded half up to one decimal, the
// whole part grouped by with_thousands ("12,345.7 MB").
std::string megabytes(std::uint64_t bytes);

// "0.31 s" with `decimals` decimals (0 to 9), rounded to nearest; a
// negative or NaN time reads as 0.
std::string seconds_text(double seconds, int decimals);

// "19,658 graphs, 45 labels, 1,790 paths, 8.7 MB index, 0.31 s", said after
// an index is built. A count of exactly 1 takes the singular ("1 graph"),
// every other count, 0 included, the plural.
std::string build_summary(std::uint64_t graphs, std::uint64_t labels, std::uint64_t paths,
                          std::uint64_t index_bytes, double seconds);

// "1 graph", "2 graphs": `count` with thousands and the noun in the number
// it asks for; `plural` is used for every count but 1.
std::string counted(std::uint64_t count, const char* singular, const char* plural);

}  // namespace omvik
