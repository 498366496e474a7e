// Names and labels as text-format tokens: which bytes are escaped, and how.

#include <gtest/gtest.h>

#include <string>

#include "formats/token_escape.h"

namespace {

struct EscapeCase {
    std::string text;
    std::string token;   // escaped()
    std::string joined;  // joined_token()
};

TEST(TokenEscape, EscapesTheSixWhitespaceBytesAndPercentOnly) {
    const EscapeCase cases[] = {
        {"aspirin", "aspirin", "aspirin"},
        {"ethyl alcohol", "ethyl%20alcohol", "ethyl%20alcohol"},
        {"\t\n\v\f\r ", "%09%0A%0B%0C%0D%20", "%09%0A%0B%0C%0D%20"},
        {"5%", "5%25", "5%"},
        {"%20", "%2520", "%20"},
        // A leading '#' needs nothing: the reader is positional.
        {"#1", "#1", "#1"},
        // Bytes beyond ASCII and other controls are kept.
        {"\xc3\xa9\x01\x7f", "\xc3\xa9\x01\x7f", "\xc3\xa9\x01\x7f"},
        {"", "", ""},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(omvik::escaped(c.text), c.token) << c.text;
        EXPECT_EQ(omvik::joined_token(c.text), c.joined) << c.text;
    }
}

TEST(TokenEscape, HexDigitsAreUpperCase) { EXPECT_EQ(omvik::escaped("\x0b"), "%0B"); }

}  // namespace
