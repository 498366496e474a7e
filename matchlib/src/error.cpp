/*
 * Prints a printf-style message to standard error and exits with status 1.
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "argraph.h"

void error(const char* msg, ...) {
    std::fputs("ERROR: ", stderr);
    va_list args;
    va_start(args, msg);
    std::vfprintf(stderr, msg, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::exit(1);
}
