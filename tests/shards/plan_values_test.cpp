// A command line notes the first value that holds a control byte, which
// would break the line in two, and shows it to people with its control
// bytes escaped as bash writes them.

#include <gtest/gtest.h>

#include <string>

#include "omvik/shards/shell_quote.h"

namespace {

TEST(ShellLineValues, NoteTheFirstThatHoldsAControlByte) {
    omvik::ShellLine plain;
    plain.word("query").value("a b $x 'y'").value("é");
    EXPECT_FALSE(plain.has_control_value());

    omvik::ShellLine broken;
    broken.word("query").value("ok").value(std::string("a\0b", 3)).value("c\nd");
    EXPECT_TRUE(broken.has_control_value());
    EXPECT_EQ(broken.control_value(), std::string("a\0b", 3));
}

TEST(EscapedForDisplay, ShowsEveryControlByteAndNothingElseChanged) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain path/é", "$'plain path/é'"},
        {"x\ntouch PWNED #", "$'x\\ntouch PWNED #'"},
        {"\t\r\x7f\x01", "$'\\t\\r\\x7f\\x01'"},
        {"it's a \\", "$'it\\'s a \\\\'"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(omvik::escaped_for_display(text), shown) << text;
}

}  // namespace
