/*
 * Writes a problem line to standard error, testing once per process whether standard output is a
 * terminal.
 */
#include "consoles/common/diagnostics.h"

#include <unistd.h>

#include <iostream>

namespace omvik {

void report_problem(const std::string& line) {
    static const bool output_is_terminal = ::isatty(STDOUT_FILENO) == 1;
    if (output_is_terminal) std::cout.flush();
    std::cerr << line << '\n';
    std::cerr.flush();
}

}  // namespace omvik
