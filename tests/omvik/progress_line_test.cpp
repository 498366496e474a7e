// The progress line: silent in the first second, redrawn at most every
// 200 ms, cut to the terminal's width, erased at the end. A fake clock
// stands in for the steady clock.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "omvik/output/progress_line.h"

using namespace omvik;
using omvik::Clock;

namespace {

Clock::time_point fake_now;
Clock::time_point read_fake_clock() { return fake_now; }
void set_clock(int milliseconds) { fake_now = Clock::time_point(std::chrono::milliseconds(milliseconds)); }

// A pipe whose read end never blocks, for what was drawn so far.
struct Drawn {
    int fds[2] = {-1, -1};
    Drawn() {
        if (::pipe(fds) == 0) ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
    ~Drawn() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    int fd() const { return fds[1]; }
    std::string take() {
        std::string bytes;
        char piece[256];
        ssize_t got;
        while ((got = ::read(fds[0], piece, sizeof piece)) > 0) bytes.append(piece, static_cast<std::size_t>(got));
        return bytes;
    }
};

struct Step {
    int at_ms;
    const char* update;  // null: clear()
    const char* drawn;
};

const Step kSteps[] = {
    {0, "a", ""},
    {999, "b", ""},
    {1000, "c", "\rc\x1b[K"},
    {1199, "d", ""},
    {1200, "longer text", "\rlonger text\x1b[K"},
    {1300, "e", ""},
    {1400, "f", "\rf\x1b[K"},
    {1450, nullptr, "\r\x1b[K"},
    {1451, nullptr, ""},
    // After a clear, as when a message is printed mid-run, it draws at once.
    {1452, "g", "\rg\x1b[K"},
};

TEST(ProgressLine, DrawsAfterTheFirstSecondAtMostEveryInterval) {
    Drawn drawn;
    set_clock(0);
    auto line = std::make_unique<ProgressLine>(drawn.fd(), true, read_fake_clock);
    for (const Step& step : kSteps) {
        set_clock(step.at_ms);
        if (step.update) {
            EXPECT_EQ(line->due(), *step.drawn != '\0') << "at " << step.at_ms << " ms";
            line->update(step.update);
        } else {
            line->clear();
        }
        EXPECT_EQ(drawn.take(), step.drawn) << "at " << step.at_ms << " ms";
    }
    set_clock(1453);
    line.reset();
    EXPECT_EQ(drawn.take(), "\r\x1b[K") << "the destructor erases the line shown";
}

TEST(ProgressLine, DisabledOrShortRunsWriteNothing) {
    Drawn drawn;
    {
        set_clock(0);
        ProgressLine disabled(drawn.fd(), false, read_fake_clock);
        for (const Step& step : kSteps) {
            set_clock(step.at_ms);
            EXPECT_FALSE(disabled.due());
            step.update ? disabled.update(step.update) : disabled.clear();
        }
    }
    {
        set_clock(5000);
        ProgressLine quick(drawn.fd(), true, read_fake_clock);
        set_clock(5999);
        quick.update("x");
        quick.clear();
    }
    EXPECT_EQ(drawn.take(), "");
}

TEST(ProgressLine, CountsElapsedTimeFromItsStart) {
    Drawn drawn;
    set_clock(250);
    ProgressLine line(drawn.fd(), true, read_fake_clock);
    set_clock(1750);
    EXPECT_DOUBLE_EQ(line.elapsed_seconds(), 1.5);
}

// A terminal of 10 columns: a line of 10 bytes or more would wrap, and "\r"
// would then redraw only its last row.
TEST(ProgressLine, CutsTheTextToOneLessThanTheTerminalWidth) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
    int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    termios raw{};
    ::tcgetattr(terminal, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(terminal, TCSANOW, &raw);
    winsize size{};
    size.ws_col = 10;
    size.ws_row = 24;
    ASSERT_EQ(::ioctl(terminal, TIOCSWINSZ, &size), 0);

    struct Case {
        const char* text;
        const char* drawn;
    } cases[] = {
        {"12345678", "\r12345678\x1b[K"},
        {"123456789", "\r123456789\x1b[K"},
        {"1234567890", "\r123456789\x1b[K"},
        {"1234567890abcdef", "\r123456789\x1b[K"},
    };
    std::string expected;
    set_clock(0);
    {
        ProgressLine line(terminal, true, read_fake_clock);
        int at = 1000;
        for (const Case& c : cases) {
            set_clock(at += 1000);
            line.update(c.text);
            expected += c.drawn;
        }
    }
    expected += "\r\x1b[K";
    // The terminal passes the bytes on by itself; wait for them, not for a time.
    std::string got;
    char piece[256];
    pollfd ready{master, POLLIN, 0};
    while (got.size() < expected.size() && ::poll(&ready, 1, 10000) > 0) {
        ssize_t n = ::read(master, piece, sizeof piece);
        if (n <= 0) break;
        got.append(piece, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, expected);
    ::close(terminal);
    ::close(master);
}

TEST(ProgressText, SaysHowFarTheReadingIs) {
    struct Case {
        std::uint64_t graphs, bytes_read, total_bytes;
        double seconds;
        const char* text;
    } cases[] = {
        {12345, 3587000, 8700000, 3.24, "12,345 graphs, 41% of 8.7 MB, 3.2 s"},
        {1, 0, 100, 0, "1 graph, 0% of 0.0 MB, 0.0 s"},
        // 100% only once every byte is read, even where the division rounds up.
        {2, 999999999999999999, 1000000000000000000, 1, "2 graphs, 99% of 1,000,000,000,000.0 MB, 1.0 s"},
        {2, 8700000, 8700000, 1, "2 graphs, 100% of 8.7 MB, 1.0 s"},
        {2, 9000000, 8700000, 1, "2 graphs, 100% of 8.7 MB, 1.0 s"},
        // A size not known beforehand: what was read.
        {0, 2500000, 0, 12.96, "0 graphs, 2.5 MB read, 13.0 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reading_progress_text(c.graphs, c.bytes_read, c.total_bytes, c.seconds), c.text);
}

TEST(ProgressText, SaysHowFarTheSearchIs) {
    struct Case {
        std::uint64_t verified, matches;
        double seconds;
        const char* text;
    } cases[] = {
        {1234, 56, 3.24, "1,234 candidates verified, 56 matches, 3.2 s"},
        {1, 1, 0, "1 candidate verified, 1 match, 0.0 s"},
        {0, 0, 1, "0 candidates verified, 0 matches, 1.0 s"},
    };
    for (const Case& c : cases) EXPECT_EQ(search_progress_text(c.verified, c.matches, c.seconds), c.text);
}

}  // namespace
