/*
 * Puts a failure on standard error as one flushed line.
 */
#include "diagnostics.h"

#include <cerrno>
#include <cstring>
#include <iostream>

void report_problem(const std::string& line) {
    std::cout.flush();
    std::cerr << line << '\n';
    std::cerr.flush();
}

// Call it straight after the failure, since a later call may overwrite errno.
std::string last_os_error() { return std::strerror(errno); }
