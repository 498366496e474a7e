#pragma once
// The line said after a file is converted to another graph format.

#include <cstdint>
#include <string>

namespace omvik {

// "converted 19,658 graphs, 2 records skipped, 0.31 s"; counts of exactly 1
// take the singular. Molecules read without RDKit's valence check are
// counted after the skipped records when there are any: "..., 2 records
// skipped, 3 records read without valence checks, 0.31 s".
std::string conversion_summary(std::uint64_t graphs, std::uint64_t skipped, std::uint64_t without_valence_check,
                               double seconds);

// "copied 8.7 MB, 0.31 s": a text database copied as it is (decompressed).
std::string copy_summary(std::uint64_t bytes, double seconds);

}  // namespace omvik
