#pragma once

#include <cstdio>
#include <cstdlib>

// An assertion that stays active in every build type: misuse of the library
// aborts with the expression text instead of running into undefined
// behaviour. The report names the file, line and function like the C
// library's assert does.
#define MATCHLIB_ASSERT(expr) \
    ((expr) ? static_cast<void>(0) \
            : ::matchlib_detail::assertion_failed(#expr, __FILE__, __LINE__, __func__))

namespace matchlib_detail {

[[noreturn]] inline void assertion_failed(const char* expr, const char* file, int line,
                                          const char* function) {
    std::fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", file, line, function, expr);
    std::abort();
}

}  // namespace matchlib_detail
