// Which of two files changed first: the console warns of an index older
// than its database, omvik calls an index stale unless it is newer, and a
// merge takes the run folder changed last. A tie is "not before" both ways.

#include <gtest/gtest.h>

#include "engine/io/file_stamp.h"

using omvik::FileStamp;
using omvik::modified_before;

TEST(FileStamp, ModifiedBeforeComparesSecondsThenNanoseconds) {
    struct Case {
        FileStamp a, b;
        bool before;
    } cases[] = {
        {{0, 10, 0}, {0, 11, 0}, true},
        {{0, 11, 0}, {0, 10, 999999999}, false},
        {{0, 10, 5}, {0, 10, 6}, true},
        {{0, 10, 6}, {0, 10, 5}, false},
        {{1, 10, 5}, {2, 10, 5}, false},  // the same time: sizes do not count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modified_before(c.a, c.b), c.before) << c.a.seconds << "." << c.a.nanoseconds;
    }
}
