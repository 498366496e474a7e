// Reads and writes on a descriptor: every byte, or the system's reason; no
// EINTR for the caller to retry; files without a name.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "engine/io/fd_io.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::write_file;

// A file of `bytes` in `dir`, opened with `flags`.
int opened(const TempDir& dir, const std::string& bytes, int flags) {
    // The path is the same on each call, so a second call with the same `dir` would reuse the
    // first one's file. The caller closes the descriptor.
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
    // Writing left the offset at 200000; without the rewind read_all would start at the end and
    // find nothing.
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    // The text already in the string shows that read_all appends and does not replace.
    std::string read = "kept ";
    EXPECT_FALSE(omvik::read_all(fd, read, "cannot read it"));
    EXPECT_EQ(read, "kept " + bytes);
    char middle[3];
    // The offset now stands at the end of the file, so this succeeds only by reading at the
    // position given, 1000.
    EXPECT_FALSE(omvik::pread_all(fd, middle, sizeof middle, 1000, "cannot read it"));
    EXPECT_EQ(std::string(middle, 3), "xxx");
    EXPECT_FALSE(omvik::pwrite_all(fd, "abc", 3, 1000, "cannot write it"));
    EXPECT_EQ(omvik::pread_some(fd, middle, sizeof middle, 1000), 3);
    EXPECT_EQ(std::string(middle, 3), "abc");
    ::close(fd);
}

TEST(FdIo, ReadsFullyUpToTheEndOfTheFile) {
    TempDir dir;
    const int fd = opened(dir, "abcdef", O_RDONLY);
    ASSERT_GE(fd, 0);
    char bytes[8];
    // Eight bytes are asked for at offset 2 of a six-byte file: the four left are a short count,
    // not an error.
    EXPECT_EQ(omvik::pread_fully(fd, bytes, sizeof bytes, 2), 4);
    EXPECT_EQ(std::string(bytes, 4), "cdef");
    EXPECT_EQ(omvik::pread_fully(fd, bytes, sizeof bytes, 6), 0);
    ::close(fd);
    // A closed descriptor gives -1, which keeps a failure apart from the 0 of the end of the file.
    EXPECT_EQ(omvik::pread_fully(fd, bytes, sizeof bytes, 0), -1);
}

TEST(FdIo, SayWhyTheyStopped) {
    TempDir dir;
    const int fd = opened(dir, "abc", O_RDONLY);
    ASSERT_GE(fd, 0);
    char past_the_end[4];
    // Four bytes are asked of a three-byte file. No system call fails here, so the reason is not
    // an errno text.
    EXPECT_EQ(omvik::pread_all(fd, past_the_end, sizeof past_the_end, 0, "cannot read it").text(),
              "cannot read it (the file ends before it)");
    // The descriptor is still open but read-only, which the system also reports as EBADF.
    EXPECT_EQ(omvik::write_all(fd, "x", 1, "cannot write it").text(), "cannot write it (Bad file descriptor)");
    ::close(fd);
    std::string read;
    EXPECT_EQ(omvik::read_all(fd, read, "cannot read it").text(), "cannot read it (Bad file descriptor)");
    EXPECT_EQ(omvik::pwrite_all(fd, "x", 1, 0, "cannot write it").text(), "cannot write it (Bad file descriptor)");
}

// The handler has to exist though it does nothing: an ignored signal would not interrupt the read,
// and the default action of SIGUSR1 ends the process.
void ignore_signal(int) {}

// A read blocked on an empty pipe, interrupted by signals whose handler does
// not ask the system to restart it (no SA_RESTART), still returns the bytes
// that come after them.
TEST(FdIo, ReadSomeGoesOnThroughSignals) {
    struct sigaction interrupting = {}, previous = {};
    interrupting.sa_handler = ignore_signal;
    ASSERT_EQ(::sigaction(SIGUSR1, &interrupting, &previous), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::atomic<bool> reading{false};
    ssize_t got = 0;
    int error = 0;
    char byte = 0;
    std::thread reader([&] {
        reading = true;
        got = omvik::read_some(ends[0], &byte, 1);
        // errno belongs to each thread, so it is saved here for the message printed by the main
        // thread.
        error = got < 0 ? errno : 0;
    });
    while (!reading) std::this_thread::yield();
    // `reading` is set just before the call, so the pause gives the thread time to block, and to
    // block again after each signal.
    for (int signal = 0; signal < 5; ++signal) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::pthread_kill(reader.native_handle(), SIGUSR1);
    }
    ASSERT_EQ(::write(ends[1], "z", 1), 1);
    // `got`, `error` and `byte` are plain variables; they may be read only after the join.
    reader.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(got, 1) << "errno " << error;
    EXPECT_EQ(byte, 'z');
}

TEST(FdIo, MakesAFileThatNoFolderListsUntilItIsLinked) {
    TempDir dir;
    const int fd = omvik::unnamed_temp_file(AT_FDCWD, dir.path().c_str(), 0600);
    // Linux refuses O_TMPFILE with EOPNOTSUPP where the filesystem lacks it and with EISDIR where
    // the kernel does not know it.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) GTEST_SKIP() << "no unnamed files here";
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(omvik::write_all(fd, "kept", 4, "cannot write it"));
    DIR* folder = ::opendir(dir.path().c_str());
    ASSERT_NE(folder, nullptr);
    // Names starting with a dot are left out, so "." and ".." do not count.
    int entries = 0;
    while (const dirent* entry = ::readdir(folder)) entries += entry->d_name[0] != '.';
    ::closedir(folder);
    EXPECT_EQ(entries, 0);
    const std::string through_proc = "/proc/self/fd/" + std::to_string(fd);
    // The /proc entry is a symbolic link, so AT_SYMLINK_FOLLOW is needed to link the file itself.
    // This has to come before the close, which would discard a file without a name.
    ASSERT_EQ(::linkat(AT_FDCWD, through_proc.c_str(), AT_FDCWD, dir.file("linked").c_str(), AT_SYMLINK_FOLLOW), 0);
    ::close(fd);
    EXPECT_EQ(testing_support::read_file(dir.file("linked")), "kept");

    EXPECT_EQ(omvik::unnamed_temp_file(AT_FDCWD, dir.file("missing").c_str(), 0600), -1);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
