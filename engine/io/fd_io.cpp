#include "engine/io/fd_io.h"

#include <unistd.h>

#include <cerrno>

namespace omvik {

Problem write_all(int fd, const char* data, std::size_t size, std::string reason) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = EIO;  // write(2) takes nothing only when it cannot go on
        if (written <= 0) return Problem::from_errno(std::move(reason));
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

Problem read_all(int fd, std::string& out, std::string reason) {
    char block[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Problem::from_errno(std::move(reason));
        if (got == 0) return {};
        out.append(block, static_cast<std::size_t>(got));
    }
}

Problem pread_all(int fd, char* data, std::size_t size, uint64_t offset, std::string reason) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) return {std::move(reason), "the file ends before it"};
        if (got < 0) return Problem::from_errno(std::move(reason));
        data += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return {};
}

}  // namespace omvik
