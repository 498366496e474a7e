// Which of two files changed first: the console warns of an index older
// than its database, omvik calls an index stale unless it is newer, and a
// merge takes the run folder changed last. A tie is "not before" both ways.
// And what a stamp is taken of.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "engine/io/file_stamp.h"
#include "tests/support/test_support.h"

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

// A sidecar or manifest stamps regular files only; a conversion stamp and the
// console's age warning take whatever stands under the name.
TEST(FileStamp, StampsRegularFilesOrAnyFileAsAsked) {
    testing_support::TempDir dir;
    const std::string file = dir.file("file");
    testing_support::write_file(file, "four");
    struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 250}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const FileStamp expected{4, 1700000000, 250};

    FileStamp stamp;
    ASSERT_TRUE(omvik::stamp_of(file, stamp));
    EXPECT_EQ(stamp, expected);
    stamp = {};
    ASSERT_TRUE(omvik::stamp_of_any(file, stamp));
    EXPECT_EQ(stamp, expected);

    const std::string folder = dir.path().string();
    EXPECT_FALSE(omvik::stamp_of(folder, stamp));
    EXPECT_TRUE(omvik::stamp_of_any(folder, stamp));

    errno = 0;
    EXPECT_FALSE(omvik::stamp_of_any(dir.file("missing"), stamp));
    EXPECT_EQ(errno, ENOENT);
}
