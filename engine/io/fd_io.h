#pragma once
// Whole reads and writes on a file descriptor: each call retries what a
// signal interrupted and goes on after a short transfer, so that its caller
// sees all of the bytes or a Problem naming the system's reason.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/problem.h"

namespace omvik {

// Writes the `size` bytes at `data` to `fd`. No problem, or `reason` with
// the system's.
Problem write_all(int fd, const char* data, std::size_t size, std::string reason);

// Appends what is left of `fd`, up to its end, to `out`. No problem, or
// `reason` with the system's.
Problem read_all(int fd, std::string& out, std::string reason);

// Reads the `size` bytes at `offset` of `fd` into `data`. No problem, or
// `reason` with the system's; a file that ends before them is a problem too.
Problem pread_all(int fd, char* data, std::size_t size, uint64_t offset, std::string reason);

}  // namespace omvik
