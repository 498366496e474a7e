// Writing to a descriptor: every byte arrives in order through partial and
// interrupted writes, and a failure is kept with its cause.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

#include "engine/io/fd_target.h"
#include "engine/io/output_buffer.h"

using omvik::FdTarget;

namespace {

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (::pipe(fds) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    void close_read() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void close_write() {
        if (write >= 0) ::close(write);
        write = -1;
    }
};

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    return bytes;
}

// Reads the pipe to its end in small pieces, so that the writer keeps
// meeting a full pipe.
std::thread slow_reader(int fd, std::string& into) {
    return std::thread([fd, &into] {
        char piece[1000];
        ssize_t got;
        while ((got = ::read(fd, piece, sizeof piece)) != 0) {
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            into.append(piece, static_cast<std::size_t>(got));
        }
    });
}

TEST(FdTarget, DeliversEveryByteInOrderToANonBlockingPipe) {
    Pipe pipe;
    ASSERT_GE(pipe.write, 0);
    // A descriptor left non-blocking by another process: partial writes and EAGAIN.
    ::fcntl(pipe.write, F_SETFL, ::fcntl(pipe.write, F_GETFL) | O_NONBLOCK);
    const std::string bytes = patterned(3 << 20);
    std::string received;
    std::thread reader = slow_reader(pipe.read, received);
    FdTarget target(pipe.write);
    bool flushed;
    {
        omvik::OutputBuffer buffer(target);
        buffer.put(bytes.data(), 1000);
        buffer.put(bytes.data() + 1000, bytes.size() - 1000);  // beyond the buffer: written directly
        flushed = buffer.flush();
    }
    pipe.close_write();
    reader.join();
    EXPECT_TRUE(flushed);
    EXPECT_FALSE(target.failed());
    EXPECT_EQ(target.error(), "");
    EXPECT_TRUE(received == bytes) << "received " << received.size() << " of " << bytes.size() << " bytes";
}

volatile std::sig_atomic_t alarms = 0;
void count_alarm(int) { alarms = alarms + 1; }

TEST(FdTarget, DeliversEveryByteInOrderWhileSignalsInterruptTheWrites) {
    Pipe pipe;
    ASSERT_GE(pipe.write, 0);
    // Without SA_RESTART a signal ends a blocked write early, with EINTR or a partial count.
    struct sigaction alarm_action = {}, previous = {};
    alarm_action.sa_handler = count_alarm;
    ::sigaction(SIGALRM, &alarm_action, &previous);
    // Only this thread takes the signals.
    sigset_t alarm_set;
    sigemptyset(&alarm_set);
    sigaddset(&alarm_set, SIGALRM);
    ::pthread_sigmask(SIG_BLOCK, &alarm_set, nullptr);
    std::string received;
    std::thread reader = slow_reader(pipe.read, received);
    ::pthread_sigmask(SIG_UNBLOCK, &alarm_set, nullptr);
    itimerval often = {{0, 200}, {0, 200}}, off = {};
    ::setitimer(ITIMER_REAL, &often, nullptr);

    const std::string bytes = patterned(4 << 20);
    FdTarget target(pipe.write);
    bool written = target.write_bytes(bytes.data(), bytes.size());

    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &previous, nullptr);
    pipe.close_write();
    reader.join();
    EXPECT_TRUE(written) << target.error();
    EXPECT_TRUE(received == bytes) << "received " << received.size() << " of " << bytes.size() << " bytes, "
                                   << alarms << " signals";
}

TEST(FdTarget, KeepsTheCauseOfAFailure) {
    // The program ignores SIGPIPE; so does this test, to see EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    struct Case {
        const char* name;
        bool reader_gone;
        const char* error;
    } cases[] = {
        {"/dev/full", false, "cannot write it (No space left on device)"},
        {"pipe without reader", true, "cannot write it (Broken pipe)"},
        {"closed descriptor", false, "cannot write it (Bad file descriptor)"},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        Pipe pipe;
        int fd = -1;
        if (name == "/dev/full") fd = ::open("/dev/full", O_WRONLY);
        if (name == "pipe without reader") {
            pipe.close_read();
            fd = ::dup(pipe.write);
        }
        if (name == "closed descriptor") {
            fd = ::dup(pipe.write);
            ::close(fd);
        }
        FdTarget target(fd);
        bool flushed;
        {
            omvik::OutputBuffer buffer(target);
            buffer.put("0\t1\n", 4);
            flushed = buffer.flush();
        }
        EXPECT_FALSE(flushed) << name;
        EXPECT_TRUE(target.failed()) << name;
        EXPECT_EQ(target.reader_gone(), c.reader_gone) << name;
        EXPECT_EQ(target.error(), c.error) << name;
        if (name != "closed descriptor") ::close(fd);
    }
}

TEST(FdTarget, WritesNothingMoreOnceAWriteFailed) {
    std::signal(SIGPIPE, SIG_IGN);
    Pipe gone, good;
    gone.close_read();
    FdTarget target(gone.write);
    EXPECT_FALSE(target.write_bytes("a", 1));
    // The descriptor takes bytes again; a later block after a lost one would leave a hole.
    ::dup2(good.write, gone.write);
    EXPECT_FALSE(target.write_bytes("b", 1));
    EXPECT_TRUE(target.reader_gone());
    EXPECT_EQ(target.error(), "cannot write it (Broken pipe)");
    good.close_write();
    gone.close_write();
    char byte;
    EXPECT_EQ(::read(good.read, &byte, 1), 0);
}

}  // namespace
