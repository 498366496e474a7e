/*
 * Scores the known words against the typed one with a three-row table and keeps the nearest within
 * a budget that grows with the typed length; an exact match ends the search at once.
 */
#include "omvik/commands/closest_word.h"

#include <algorithm>

namespace omvik {

namespace {

// Optimal string alignment distance, in O(|a|·|b|) time and three rows.
std::size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1])});
            // A swap reaches back two rows: "ab" to "ba" costs before[0] + 1 = 1, not two
            // substitutions.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // Rotates the rows: before gets row i-1, previous row i, and current a stale row to
        // overwrite.
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
}

}  // namespace

std::optional<std::string> closest_word(const std::string& typed, const std::vector<std::string>& known) {
    // Integer division: 2 letters allow no edit, 3 to 5 allow one, 6 or more two.
    const std::size_t allowed = std::min<std::size_t>(2, typed.size() / 3);
    std::optional<std::string> best;
    std::size_t best_distance = allowed + 1;
    bool tied = false;
    for (const std::string& word : known) {
        const std::size_t distance = edit_distance(typed, word);
        if (distance == 0) return std::nullopt;
        if (distance < best_distance) {
            best = word;
            best_distance = distance;
            tied = false;
        } else if (best && distance == best_distance && word != *best) {
            tied = true;
        }
    }
    if (tied) return std::nullopt;
    return best;
}

}  // namespace omvik
