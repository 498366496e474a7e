/*
 * Wraps the plain system calls so that callers see neither EINTR nor, in the whole transfers, a
 * short count. Each call runs through retried; the whole transfers loop over it, moving pointer,
 * size and offset on by what was done. pread_all is built on pread_fully and turns a short count
 * into a problem of its own.
 */
#include "engine/io/fd_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace omvik {

namespace {

// `call` (a system call that returns a count), made again for as long as a
// signal interrupts it.
template <typename Call>
ssize_t retried(Call call) {
    for (;;) {
        const ssize_t done = call();
        // errno means something only after a negative result, so the count is tested first.
        if (done >= 0 || errno != EINTR) return done;
    }
}

}  // namespace

ssize_t read_some(int fd, char* data, std::size_t size) {
    return retried([&] { return ::read(fd, data, size); });
}

ssize_t write_some(int fd, const char* data, std::size_t size) {
    return retried([&] { return ::write(fd, data, size); });
}

ssize_t pread_some(int fd, char* data, std::size_t size, uint64_t offset) {
    return retried([&] { return ::pread(fd, data, size, static_cast<off_t>(offset)); });
}

// On a non-blocking descriptor EAGAIN ends this with a problem; bytes written before a failure
// stay written.
Problem write_all(int fd, const char* data, std::size_t size, std::string reason) {
    while (size > 0) {
        const ssize_t written = write_some(fd, data, size);
        if (written == 0) errno = EIO;  // write(2) takes nothing only when it cannot go on
        if (written <= 0) return Problem::from_errno(std::move(reason));
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

Problem pwrite_all(int fd, const char* data, std::size_t size, uint64_t offset, std::string reason) {
    while (size > 0) {
        const ssize_t written = retried([&] { return ::pwrite(fd, data, size, static_cast<off_t>(offset)); });
        if (written == 0) errno = EIO;  // as in write_all
        if (written <= 0) return Problem::from_errno(std::move(reason));
        data += written;
        size -= static_cast<std::size_t>(written);
        // With 10 bytes for offset 100 and 4 written, the next call puts the other 6 at 104.
        offset += static_cast<uint64_t>(written);
    }
    return {};
}

Problem read_all(int fd, std::string& out, std::string reason) {
    char block[1 << 16];
    for (;;) {
        const ssize_t got = read_some(fd, block, sizeof block);
        if (got < 0) return Problem::from_errno(std::move(reason));
        if (got == 0) return {};
        // Appended block by block, so a later failure leaves the earlier bytes in `out`.
        out.append(block, static_cast<std::size_t>(got));
    }
}

Problem pread_all(int fd, char* data, std::size_t size, uint64_t offset, std::string reason) {
    const long got = pread_fully(fd, data, size, offset);
    if (got < 0) return Problem::from_errno(std::move(reason));
    // Reaching the end sets no errno, so this case carries its own words.
    if (static_cast<std::size_t>(got) < size) return {std::move(reason), "the file ends before it"};
    return {};
}

long pread_fully(int fd, char* data, std::size_t size, uint64_t offset) {
    std::size_t taken = 0;
    while (taken < size) {
        const ssize_t got = pread_some(fd, data + taken, size - taken, offset + taken);
        // Bytes read before the failure are not reported, though `data` may already hold them.
        if (got < 0) return -1;
        if (got == 0) break;
        taken += static_cast<std::size_t>(got);
    }
    return static_cast<long>(taken);
}

int unnamed_temp_file(int at, const char* folder, mode_t mode) {
    // O_TMPFILE needs write access, hence O_RDWR; without O_EXCL the file may still be linked to a
    // name later.
    return ::openat(at, folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

}  // namespace omvik
