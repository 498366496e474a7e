#include "python/src/child_work.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/io/fd_io.h"
#include "engine/io/file_descriptor.h"
#include "engine/io/problem.h"
#include "python/src/resident_threads.h"

namespace omvik::python {

namespace {

// Each line said, ended by a NUL: a line may hold any other byte.
constexpr char kLineEnd = '\0';

// noexcept: whatever escapes ends the child (std::terminate), never
// unwinding into the parent's frames, which the child has copies of.
[[noreturn]] void serve_as_child(const std::function<bool(SaidLines&)>& work, int said_fd, pid_t parent) noexcept {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);  // the parent went before the line above
    SaidLines lines;
    bool done = false;
    try {
        done = work(lines);
    } catch (...) {
        lines.push_back("omvik: the work stopped on an unexpected failure");
    }
    std::string text;
    for (const std::string& line : lines) text += line + kLineEnd;
    // Nothing else of the parent's runs here: no destructor, no exit handler.
    ::_exit(write_all(said_fd, text.data(), text.size(), "") || !done ? 1 : 0);
}

// Waits for `child` to end; its status.
int reap(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Reads `fd` to its end into `text`, or until `stop` is set; false then.
bool read_unless_stopped(int fd, const std::atomic<bool>& stop, std::string& text) {
    constexpr int kStopCheckMs = 10;
    char block[4096];
    for (;;) {
        if (stop) return false;
        struct pollfd ready = {fd, POLLIN, 0};
        if (::poll(&ready, 1, kStopCheckMs) <= 0) continue;
        const ssize_t got = read_some(fd, block, sizeof block);
        if (got == 0) return true;
        if (got > 0) text.append(block, static_cast<std::size_t>(got));
        else if (errno != EAGAIN) return true;
    }
}

}  // namespace

ChildOutcome run_in_child(const std::function<bool(SaidLines&)>& work, const std::atomic<bool>& stop, SaidLines& said) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        said.push_back("omvik: " + Problem::from_errno("cannot start a process for the work").text());
        return ChildOutcome::failed;
    }
    const FileDescriptor reading(ends[0]);
    FileDescriptor writing(ends[1]);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        said.push_back("omvik: " + Problem::from_errno("cannot start a process for the work").text());
        return ChildOutcome::failed;
    }
    if (child == 0) serve_as_child(work, writing.get(), parent);
    // Here as well as in the child, so that the group stands before it is killed.
    ::setpgid(child, child);
    writing = FileDescriptor();

    std::string text;
    if (!read_unless_stopped(reading.get(), stop, text)) {
        // Killed, it runs no more of its own code; it is reaped elsewhere,
        // since a large one takes a while to be torn down.
        ::kill(-child, SIGKILL);
        if (!ResidentThreads::shared().run([child] { reap(child); })) reap(child);
        return ChildOutcome::stopped;
    }
    const int status = reap(child);
    for (std::size_t at = 0, end; (end = text.find(kLineEnd, at)) != std::string::npos; at = end + 1)
        said.push_back(text.substr(at, end - at));
    if (WIFSIGNALED(status)) {
        said.push_back(std::string("omvik: the work was killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                       ::strsignal(WTERMSIG(status)) + ")");
        return ChildOutcome::failed;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildOutcome::done : ChildOutcome::failed;
}

}  // namespace omvik::python
