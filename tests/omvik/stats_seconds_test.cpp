// The seconds of a --stats line: the query's clock readings in the lines'
// microseconds.

#include <gtest/gtest.h>

#include "omvik/output/stats_lines.h"

namespace {

// Checks that microseconds_of rounds to the nearest microsecond, so 0.4 gives 0 and 0.6 gives 1,
// and turns negative seconds into 0, then that stats_line prints such values as seconds.
TEST(StatsSeconds, AreRoundedToTheMicrosecondAndNeverNegative) {
    const struct {
        double seconds;
        uint64_t microseconds;
    } cases[] = {{0.0, 0}, {-0.25, 0}, {0.0000004, 0}, {0.0000006, 1}, {1.25, 1250000}, {3600.0000021, 3600000002}};
    for (const auto& c : cases) EXPECT_EQ(omvik::microseconds_of(c.seconds), c.microseconds) << c.seconds;
}

TEST(StatsSeconds, AreWrittenWithSixDecimals) {
    omvik::QueryStats stats;
    stats.query = 2;
    stats.load_us = omvik::microseconds_of(0.5);
    // A negative reading is stored as 0 and so prints as 0.000000, like the untouched filter time.
    stats.verify_us = omvik::microseconds_of(-1.0);
    EXPECT_EQ(omvik::stats_line(stats),
              "{\"query\":2,\"candidates\":0,\"graphs\":0,\"matches\":0,\"load_seconds\":0.500000,"
              "\"filter_seconds\":0.000000,\"verify_seconds\":0.000000}\n");
}

}  // namespace
