// Names as JSON strings: omvik's own escapes of a token decoded, nothing
// else.

#include <gtest/gtest.h>

#include <string>

#include "omvik/output/json_text.h"

namespace {

TEST(JsonName, DecodesTheEscapesOmvikWritesAndKeepsEveryOtherPercent) {
    const struct {
        const char* token;
        const char* json;
    } cases[] = {
        {"ethyl%20alcohol", R"("ethyl alcohol")"},
        {"5%25", R"("5%")"},
        {"%25%32%30", R"("%%32%30")"},         // a decoded '%' begins no escape
        {"a%09b%0Ac%0Dd", R"("a\tb\nc\rd")"},  // whitespace bytes, JSON-escaped
        {"%0B%0C", R"("\u000b\f")"},
        {"a%41", R"("a%41")"},                 // omvik writes no escape of 'A'
        {"a%2f%2F", R"("a%2f%2F")"},
        {"%20%2", R"(" %2")"},                 // cut short
        {"%", R"("%")"},
        {"%0a", R"("%0a")"},                   // omvik's hex digits are upper-case
        {"", R"("")"},
    };
    for (const auto& c : cases) {
        std::string out;
        omvik::append_json_name(out, c.token);
        EXPECT_EQ(out, c.json) << c.token;
    }
}

}  // namespace
