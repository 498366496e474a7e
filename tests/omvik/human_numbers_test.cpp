// Numbers as people read them in messages.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "omvik/output/human_numbers.h"

using namespace omvik;

namespace {

// Checks three functions that turn figures into text, each against a table of exact strings. The
// styles build on one another: megabytes groups its whole part as with_thousands does, and
// build_summary joins grouped counts, a size in megabytes and a time. A change to grouping or
// rounding can therefore show in more than one table.
TEST(HumanNumbers, GroupsDigitsByThreeWithCommas) {
    struct Case {
        std::uint64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {19658, "19,658"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
    };
    for (const Case& c : cases) EXPECT_EQ(with_thousands(c.value), c.text) << c.value;
}

// The text changes at odd multiples of 50,000 bytes: 49,999 is still 0.0 and 50,000 is 0.1.
// Rounding can carry into a new group, as when 999,950,000 gives 1,000.0.
TEST(HumanNumbers, WritesMegabytesOfTenToTheSixRoundedHalfUp) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0.0 MB"},
        {49999, "0.0 MB"},
        {50000, "0.1 MB"},
        {8700000, "8.7 MB"},
        {8749999, "8.7 MB"},
        {8750000, "8.8 MB"},
        {999950000, "1,000.0 MB"},
        // No overflow in the rounding at the top of the range.
        {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709.6 MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(megabytes(c.bytes), c.text) << c.bytes;
}

// Each noun follows its own count, and 0 takes the plural. Seconds get two decimals but no commas,
// so 1234.5 becomes 1234.50.
TEST(HumanNumbers, SummarizesABuildWithSingularForOne) {
    struct Case {
        std::uint64_t graphs, labels, paths, bytes;
        double seconds;
        const char* text;
    } cases[] = {
        {19658, 45, 1790, 8700000, 0.31, "19,658 graphs, 45 labels, 1,790 paths, 8.7 MB index, 0.31 s"},
        {1, 1, 1, 120, 0, "1 graph, 1 label, 1 path, 0.0 MB index, 0.00 s"},
        {0, 0, 0, 0, 0.004, "0 graphs, 0 labels, 0 paths, 0.0 MB index, 0.00 s"},
        {2, 2, 2, 1234567890, 12.345678, "2 graphs, 2 labels, 2 paths, 1,234.6 MB index, 12.35 s"},
        {1, 2, 1, 0, 1234.5, "1 graph, 2 labels, 1 path, 0.0 MB index, 1234.50 s"},
        // A clock read backwards or not at all still gives a readable time.
        {1, 1, 1, 0, -0.5, "1 graph, 1 label, 1 path, 0.0 MB index, 0.00 s"},
        {1, 1, 1, 0, std::nan(""), "1 graph, 1 label, 1 path, 0.0 MB index, 0.00 s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(build_summary(c.graphs, c.labels, c.paths, c.bytes, c.seconds), c.text);
    }
}

}  // namespace
