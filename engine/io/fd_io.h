#pragma once
// The system's reads and writes on a file descriptor, retried where a signal
// interrupted them. The whole transfers go on after a short one too, so that
// their caller sees all of the bytes or a Problem naming the system's reason;
// the single ones are for loops that stop on their own terms (a cap, a poll).

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/problem.h"

namespace omvik {

// One read(2) of at most `size` bytes into `data`: the count read, 0 at the
// end, or -1 with errno set. Never fails with EINTR.
ssize_t read_some(int fd, char* data, std::size_t size);
// One write(2) of at most `size` bytes from `data`, as read_some.
ssize_t write_some(int fd, const char* data, std::size_t size);
// One pread(2) of at most `size` bytes at `offset` into `data`, as read_some.
ssize_t pread_some(int fd, char* data, std::size_t size, uint64_t offset);

// Writes the `size` bytes at `data` to `fd`. No problem, or `reason` with
// the system's.
Problem write_all(int fd, const char* data, std::size_t size, std::string reason);

// Writes the `size` bytes at `data` at `offset` of `fd`, as write_all.
Problem pwrite_all(int fd, const char* data, std::size_t size, uint64_t offset, std::string reason);

// Appends what is left of `fd`, up to its end, to `out`. No problem, or
// `reason` with the system's.
Problem read_all(int fd, std::string& out, std::string reason);

// Reads the `size` bytes at `offset` of `fd` into `data`. No problem, or
// `reason` with the system's; a file that ends before them is a problem too.
Problem pread_all(int fd, char* data, std::size_t size, uint64_t offset, std::string reason);

// Reads up to `size` bytes at `offset` of `fd` into `data`: the count read,
// fewer than `size` only where the file ends; -1 when a read fails.
long pread_fully(int fd, char* data, std::size_t size, uint64_t offset);

// A new file without a name (O_TMPFILE) in the folder `folder`, taken from
// `at` as openat(2) takes it, open for reading and writing and closed on
// exec, with `mode` before the umask. It vanishes with its last descriptor
// unless it is linked (through /proc/self/fd). The descriptor, or -1 with
// errno set: EOPNOTSUPP, or EISDIR from a kernel without O_TMPFILE, where
// the folder's file system has no unnamed files.
int unnamed_temp_file(int at, const char* folder, mode_t mode);

}  // namespace omvik
