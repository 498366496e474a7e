#include "engine/io/fd_target.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "engine/io/fd_io.h"
#include "engine/io/problem.h"

namespace omvik {

bool FdTarget::fail(int error) {
    failed_ = true;
    reader_gone_ = error == EPIPE;
    error_ = Problem::from_error(error, "cannot write it").text();
    return false;
}

bool FdTarget::write_bytes(const char* data, std::size_t size) {
    if (failed_) return false;
    while (size > 0) {
        const ssize_t written = write_some(fd_, data, size);
        if (written < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A descriptor another process made non-blocking: wait rather than spin.
                pollfd ready{fd_, POLLOUT, 0};
                if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return fail(errno);
                continue;
            }
            return fail(errno);
        }
        // write(2) takes no bytes of a non-empty request only when it cannot go on.
        if (written == 0) return fail(EIO);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace omvik
