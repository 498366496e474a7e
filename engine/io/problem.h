#pragma once
// A failure as a value, for the commands to print: what went wrong
// ("cannot write it") and, where the system gave its reason, that reason
// ("No space left on device"). A default Problem is no failure.

#include <string>

namespace omvik {

struct Problem {
    std::string reason;
    std::string detail;

    explicit operator bool() const { return !reason.empty(); }

    // "cannot write it (No space left on device)", or the reason alone.
    std::string text() const { return detail.empty() ? reason : reason + " (" + detail + ")"; }

    // `reason`, with the system's reason for the last failed call.
    static Problem from_errno(std::string reason);
    // `reason`, with the system's reason for the error number `error`.
    static Problem from_error(int error, std::string reason);
};

// "Error reading <role> '<path>': <what>", the console's line for an input
// it could not use.
std::string reading_error(const std::string& role, const std::string& path, const std::string& what);

}  // namespace omvik
