// Whole reads and writes on a descriptor: every byte, or the system's reason.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "engine/io/fd_io.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::write_file;

// A file of `bytes` in `dir`, opened with `flags`.
int opened(const TempDir& dir, const std::string& bytes, int flags) {
    const std::string path = dir.file("file");
    write_file(path, bytes);
    return ::open(path.c_str(), flags);
}

TEST(FdIo, WritesAndReadsEveryByte) {
    TempDir dir;
    const std::string bytes(200000, 'x');  // more than one block of read_all
    const int fd = opened(dir, "", O_RDWR | O_TRUNC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(omvik::write_all(fd, bytes.data(), bytes.size(), "cannot write it"));
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    std::string read = "kept ";
    EXPECT_FALSE(omvik::read_all(fd, read, "cannot read it"));
    EXPECT_EQ(read, "kept " + bytes);
    char middle[3];
    EXPECT_FALSE(omvik::pread_all(fd, middle, sizeof middle, 1000, "cannot read it"));
    EXPECT_EQ(std::string(middle, 3), "xxx");
    ::close(fd);
}

TEST(FdIo, SayWhyTheyStopped) {
    TempDir dir;
    const int fd = opened(dir, "abc", O_RDONLY);
    ASSERT_GE(fd, 0);
    char past_the_end[4];
    EXPECT_EQ(omvik::pread_all(fd, past_the_end, sizeof past_the_end, 0, "cannot read it").text(),
              "cannot read it (the file ends before it)");
    EXPECT_EQ(omvik::write_all(fd, "x", 1, "cannot write it").text(), "cannot write it (Bad file descriptor)");
    ::close(fd);
    std::string read;
    EXPECT_EQ(omvik::read_all(fd, read, "cannot read it").text(), "cannot read it (Bad file descriptor)");
}

}  // namespace
