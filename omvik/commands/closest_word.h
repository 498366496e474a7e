#pragma once
// The word a person most likely meant, for "did you mean" hints.

#include <optional>
#include <string>
#include <vector>

namespace omvik {

// The one word of `known` closest to `typed` by edit distance (insertions,
// deletions, substitutions and swaps of neighbours, each counting 1), when
// it is at most 2 edits away and at most a third of `typed`'s length, and no
// other word is as close; else nothing. A word equal to `typed` is no hint.
std::optional<std::string> closest_word(const std::string& typed, const std::vector<std::string>& known);

}  // namespace omvik
