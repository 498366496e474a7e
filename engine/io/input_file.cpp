#include "engine/io/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace omvik {

namespace {

constexpr int kNoFile = -1;

int fail(InputFailure& failure, InputFailure::Kind kind, std::string detail) {
    failure.kind = kind;
    failure.detail = std::move(detail);
    return kNoFile;
}

int fail_with_errno(InputFailure& failure) {
    int error = errno;
    bool missing = error == ENOENT || error == ENOTDIR;
    return fail(failure, missing ? InputFailure::Kind::missing : InputFailure::Kind::unreadable, std::strerror(error));
}

}  // namespace

int open_regular_file(const std::string& path, InputFailure& failure) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return fail_with_errno(failure);
    if (!S_ISREG(info.st_mode)) return fail(failure, InputFailure::Kind::not_regular, "not a regular file");
    // O_NONBLOCK: should the name have become a FIFO since, opening it does
    // not wait for a writer; the descriptor's own type is checked below.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail_with_errno(failure);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(failure, InputFailure::Kind::not_regular, "not a regular file");
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    failure = {};
    return fd;
}

bool open_regular_input(const std::string& path, std::ifstream& in, InputFailure& failure) {
    int fd = open_regular_file(path, failure);
    if (fd < 0) return false;
    // The stream opens the very file that was checked, through its descriptor;
    // without /proc it opens the name again.
    in.open("/proc/self/fd/" + std::to_string(fd));
    if (!in.is_open()) in.open(path);
    int error = errno;
    ::close(fd);
    if (!in.is_open()) {
        errno = error;
        fail_with_errno(failure);
        return false;
    }
    return true;
}

}  // namespace omvik
