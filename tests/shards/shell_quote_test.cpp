// Words quoted for a POSIX shell come back from it byte for byte, and run
// nothing on the way.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "omvik/shards/shell_quote.h"
#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

// Pins the exact spelling. Each inner quote turns into '\'' between the outer pair, so two quotes
// give ''\'''\'''. In a ShellLine, word() goes in bare while value() is quoted even when it is a
// plain number such as 3.
TEST(ShellQuote, WritesEveryWordInSingleQuotes) {
    EXPECT_EQ(omvik::shell_quoted(""), "''");
    EXPECT_EQ(omvik::shell_quoted("plain"), "'plain'");
    EXPECT_EQ(omvik::shell_quoted("it's"), "'it'\\''s'");
    EXPECT_EQ(omvik::shell_quoted("''"), "''\\'''\\'''");
    EXPECT_EQ(omvik::ShellLine().word("query").value("a b").word("--shard").value("3").text(), "query 'a b' --shard '3'");
}

TEST(ShellQuote, GivesTheShellBackEachWordAndRunsNothing) {
    TempDir dir;
    const std::string words[] = {
        "",
        "a b\tc\nd",
        "it's",
        "$(touch ran)",
        "`touch ran`",
        "'$(touch ran)'",
        "\\'\\\"",
        "*",
        "~",
        "$HOME",
        "!!",
        "-n",
    };
    for (const std::string& word : words) {
        // The brackets make an empty word and outer blanks visible, and %s prints backslashes in
        // its argument unchanged.
        RunResult r = run_in(dir.path(), "printf '[%s]' " + omvik::shell_quoted(word));
        EXPECT_EQ(r.status, 0) << word;
        EXPECT_EQ(r.out, "[" + word + "]") << word;
    }
    // run_in changes into dir first, so a touch that did run would have left its file here.
    EXPECT_FALSE(std::filesystem::exists(dir.file("ran")));
}

}  // namespace
