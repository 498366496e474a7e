// Names as JSON strings: escapes, well-formed UTF-8 kept, ill-formed bytes
// replaced by one U+FFFD per maximal subpart.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "omvik/output/json_text.h"
#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

// Checks append_json_string in two ways: by a table of chosen byte strings with their exact
// results, and by random bytes that a Python script reads back and compares with its own decoding.
// This helper starts from an empty string, so what it returns is the quoted JSON string alone; one
// test calls the function directly to see that it appends.
std::string json(const std::string& bytes) {
    std::string out;
    omvik::append_json_string(out, bytes);
    return out;
}

// U+FFFD in UTF-8. It is a macro so that the compiler can join it to the string literals beside
// it.
#define FFFD "\xEF\xBF\xBD"

// Ill-formed bytes that adjoin become a single U+FFFD, however many there are: the six bytes E0 80
// 80 E0 9F BF give one. Literals such as "\xFF" "a" are split because a hex escape takes in every
// hex digit after it. The string with a NUL passes its length, or it would end there.
TEST(JsonText, EscapesAndReplacesOddBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"empty", "", R"("")"},
        {"plain ASCII", "C1=CC(O)/N", R"("C1=CC(O)/N")"},
        {"quote and backslash", R"(a"b\c)", R"("a\"b\\c")"},
        {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other controls in lowercase hex", std::string("\0\x01\x0b\x1b\x1f", 5), R"("\u0000\u0001\u000b\u001b\u001f")"},
        {"DEL is not a control for JSON", "\x7f", "\"\x7f\""},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\""},
        {"line and paragraph separators", "\xE2\x80\xA8\xE2\x80\xA9", "\"\xE2\x80\xA8\xE2\x80\xA9\""},
        {"edges of the ranges", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         "\"\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\""},
        {"a U+FFFD in the input stays one", "\xEF\xBF\xBD", "\"" FFFD "\""},
        {"stray continuation bytes", "\x80\xBF", "\"" FFFD "\""},
        {"bytes that never begin a sequence", "\xC0\xC1\xF5\xFF", "\"" FFFD "\""},
        {"overlong two bytes", "\xC0\x80", "\"" FFFD "\""},
        {"overlong three bytes", "\xE0\x80\x80\xE0\x9F\xBF", "\"" FFFD "\""},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", "\"" FFFD "\""},
        {"surrogate", "\xED\xA0\x80\xED\xBF\xBF", "\"" FFFD "\""},
        {"above 10FFFF", "\xF4\x90\x80\x80", "\"" FFFD "\""},
        {"runs apart are one each", "\xFF" "a" "\xFF\xFE", "\"" FFFD "a" FFFD "\""},
        {"cut at the end", "a\xF0\x9D\x84", "\"a" FFFD "\""},
        {"lone lead at the end", "\xC3", "\"" FFFD "\""},
        {"cut by ASCII", "\xE2\x82" "A", "\"" FFFD "A\""},
        {"cut by a control, which is still escaped", "\xE2\n", "\"" FFFD "\\n\""},
        {"cut by the lead of a good sequence", "\xE2\xC3\xA9", "\"" FFFD "\xC3\xA9\""},
        {"cut sequences in a row are one run", "\xF0\x9D\xF0\x9D\x84\xE2", "\"" FFFD "\""},
        {"good after bad", "\xFF" "b\xC3\xA9", "\"" FFFD "b\xC3\xA9\""},
    };
    for (const Case& c : cases) EXPECT_EQ(json(c.bytes), c.text) << c.name;
}

TEST(JsonText, AppendsToWhatIsThere) {
    std::string out = "{\"name\":";
    omvik::append_json_string(out, "x");
    // No brace is expected at the end: only the quoted string is added to the text already there.
    EXPECT_EQ(out, R"({"name":"x")");
}

// Python reads every string back as valid JSON in UTF-8. The reference is
// its decoder with "surrogateescape", which marks each ill-formed byte, with
// each run of marked bytes taken as one U+FFFD.
TEST(JsonText, PythonReadsRandomBytesBackAsItsOwnReplacingDecoder) {
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not available";
    const unsigned seed = 20240611;
    // The fixed seed gives the same strings on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    // Bytes near the edges of the UTF-8 ranges, where the mistakes would be.
    const unsigned char pool[] = {0x00, 0x09, 0x0a, 0x1f, 0x20, '"', '\\', 'a', 0x7f, 0x80, 0x8f, 0x90, 0x9f,
                                  0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe1, 0xec, 0xed, 0xee, 0xef,
                                  0xf0, 0xf1, 0xf3, 0xf4, 0xf5, 0xfe, 0xff};
    std::string lines;
    for (int i = 0; i < 5000; ++i) {
        std::string bytes;
        // Lengths run from 0 to 12, so empty strings and sequences cut short at the end both
        // occur.
        std::size_t length = random() % 13;
        for (std::size_t j = 0; j < length; ++j) {
            // About one byte in four may have any value; the others come from the pool.
            bytes += static_cast<char>(random() % 4 == 0 ? random() % 256 : pool[random() % sizeof pool]);
        }
        char hex[3];
        for (char byte : bytes) {
            // Two digits and the final NUL fill the buffer. Without the cast a byte from 0x80 up
            // could be negative and print as ffffffc3, cut to "ff".
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
            lines += hex;
        }
        // A tab and a newline can serve as separators because the JSON text holds them only as
        // escapes.
        lines += '\t';
        lines += json(bytes);
        lines += '\n';
    }
    TempDir dir;
    write_file(dir.file("strings"), lines);
    // Opening with errors="strict" makes the script fail if the output is not well-formed UTF-8,
    // and newline="\n" stops a carriage return from ending a line. UTF-8 cannot encode surrogates,
    // so those that `marked` finds can only stand for ill-formed bytes.
    write_file(dir.file("check.py"), R"(
import json, re, sys
bad = 0
marked = re.compile("[\udc80-\udcff]+")
with open(sys.argv[1], encoding="utf-8", errors="strict", newline="\n") as f:
    for line in f:
        hex_bytes, text = line.rstrip("\n").split("\t", 1)
        expected = marked.sub("\ufffd", bytes.fromhex(hex_bytes).decode("utf-8", "surrogateescape"))
        if json.loads(text) != expected:
            bad += 1
            print(hex_bytes, text)
print(bad, "bad")
)");
    RunResult result = run_in(dir.path().string(), "python3 check.py strings");
    EXPECT_EQ(result.status, 0) << result.err;
    // The script prints the hex bytes of each mismatch before its count, so a failure shows which
    // strings differ.
    EXPECT_EQ(result.out, "0 bad\n") << "seed " << seed;
}

}  // namespace
