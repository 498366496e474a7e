#pragma once
// The line said after a file is converted to another graph format.

#include <cstdint>
#include <string>

namespace omvik {

// "converted 19,658 graphs, 2 records skipped, 0.31 s"; counts of exactly 1
// take the singular.
std::string conversion_summary(std::uint64_t graphs, std::uint64_t skipped, double seconds);

// "copied 8.7 MB, 0.31 s": a text database copied as it is (decompressed).
std::string copy_summary(std::uint64_t bytes, double seconds);

}  // namespace omvik
