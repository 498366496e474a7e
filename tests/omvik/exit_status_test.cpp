// The exit status a run ends with.

#include <gtest/gtest.h>

#include <string>

#include "omvik/output/exit_status.h"

namespace {

// Gives each string of marks, one by one, to a fresh ExitStatus and checks the final code. No
// marks give 1; otherwise rank decides, not order or repetition, so "im" and "mi" both end in 3
// and "imf" in 2.
TEST(ExitStatus, FailureOutranksIncompleteWhichOutranksFound) {
    struct Case {
        const char* marks;  // f failed, i incomplete, m match found
        int code;
    } cases[] = {
        {"", 1},    {"m", 0},    {"mm", 0},  {"i", 3},   {"im", 3},  {"mi", 3},
        {"f", 2},   {"fm", 2},   {"mf", 2},  {"fi", 2},  {"imf", 2}, {"ff", 2},
    };
    for (const Case& c : cases) {
        omvik::ExitStatus status;
        for (char mark : std::string(c.marks)) {
            if (mark == 'f') status.failed();
            if (mark == 'i') status.incomplete();
            if (mark == 'm') status.found();
        }
        EXPECT_EQ(status.code(), c.code) << "marks \"" << c.marks << "\"";
    }
}

}  // namespace
