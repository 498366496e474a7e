// Where a command writes: a reader of standard output that went away ends
// the command as its rule says, and a file is replaced only when all of it
// was written.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <string>

#include "engine/io/output_buffer.h"
#include "engine/io/output_destination.h"
#include "tests/support/test_support.h"

using namespace testing_support;
using omvik::OutputDestination;
using omvik::ReaderGone;

namespace {

// Standard output on a pipe whose reader has gone, for the life of the object.
class StandardOutputToClosedPipe {
public:
    StandardOutputToClosedPipe() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
    }
    ~StandardOutputToClosedPipe() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    bool ready() const { return saved_ >= 0; }

private:
    int saved_ = -1;
};

bool write_text(OutputDestination& destination, const std::string& text) {
    omvik::OutputBuffer out(destination.target());
    out.put(text.data(), text.size());
    return out.flush();
}

}  // namespace

TEST(OutputDestination, AReaderGoneIsTheEndOrAFailureAsTheRuleSays) {
    // The programs ignore SIGPIPE; so does this test, to see EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    for (const ReaderGone rule : {ReaderGone::done, ReaderGone::failure}) {
        bool written, finished, left;
        std::string problem;
        {
            StandardOutputToClosedPipe redirected;
            ASSERT_TRUE(redirected.ready());
            OutputDestination destination("-", {}, rule);
            ASSERT_TRUE(destination.open());
            written = write_text(destination, "lines\n");
            finished = destination.finish(written);
            left = destination.reader_left();
            problem = destination.problem();
        }
        const bool done = rule == ReaderGone::done;
        EXPECT_FALSE(written);
        EXPECT_EQ(finished, done);
        EXPECT_EQ(left, done);
        if (!done) {
            EXPECT_NE(problem, "cannot write it");  // the pipe's own error
        }
    }
}

TEST(OutputDestination, ReplacesAFileOnlyWhenAllWasWritten) {
    TempDir dir;
    const std::string path = dir.file("out.txt");
    for (const bool written : {false, true}) {
        write_file(path, "old\n");
        {
            OutputDestination destination(path, {}, ReaderGone::done);
            ASSERT_TRUE(destination.open());
            EXPECT_EQ(destination.shown(), path);
            ASSERT_TRUE(write_text(destination, "new\n"));
            EXPECT_FALSE(destination.reader_left());
            EXPECT_EQ(destination.finish(written), written);
        }
        EXPECT_EQ(read_file(path), written ? "new\n" : "old\n");
    }
}
