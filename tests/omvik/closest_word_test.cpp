// The "did you mean" hint: the one close word, or none.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "omvik/commands/closest_word.h"

namespace {

TEST(ClosestWord, NamesTheOneCloseWordOnly) {
    const std::vector<std::string> options = {"--graphs", "--count", "--total", "--names", "--strict", "--stats",
                                              "--limit", "--unique", "--max-per-graph"};
    const struct {
        const char* typed;
        std::optional<std::string> meant;
    } cases[] = {
        {"--graph", "--graphs"},                // a letter left out
        {"--grpahs", "--graphs"},               // two neighbours swapped
        {"--coutn", "--count"},
        {"--max-per-grap", "--max-per-graph"},
        {"--stat", "--stats"},
        {"--bogus", std::nullopt},              // nothing close
        {"--graphs", std::nullopt},             // no hint for a word that is known
        {"-g", std::nullopt},                   // too short to guess from
        {"--stricts", "--strict"},
    };
    for (const auto& c : cases) EXPECT_EQ(omvik::closest_word(c.typed, options), c.meant) << c.typed;
}

TEST(ClosestWord, NamesNoneWhenTwoAreAsClose) {
    EXPECT_EQ(omvik::closest_word("--state", {"--stats", "--stale"}), std::nullopt);
    EXPECT_EQ(omvik::closest_word("--state", {"--stats", "--stale", "--stats"}), std::nullopt);
    EXPECT_EQ(omvik::closest_word("qurey", {"build", "query", "info"}), "query");
}

}  // namespace
