#pragma once
// Opening the files the commands read. A name is examined before it is
// opened, and opened without waiting, so that a FIFO, a folder or a device
// never blocks or floods a command: only a regular file is read.

#include <fstream>
#include <string>

namespace omvik {

// Why an input file could not be opened.
struct InputFailure {
    enum class Kind { none, missing, not_regular, unreadable };
    Kind kind = Kind::none;
    // For a message: "not a regular file", or the system's reason.
    std::string detail;
};

// Opens `path` as a regular file for reading and returns its descriptor, or
// -1 with `failure` saying why (`missing` for ENOENT and ENOTDIR).
int open_regular_file(const std::string& path, InputFailure& failure);

// Opens `in` on the regular file `path`; false with `failure` set otherwise.
bool open_regular_input(const std::string& path, std::ifstream& in, InputFailure& failure);

}  // namespace omvik
