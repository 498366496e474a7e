/*
 * Builds a shell command line piece by piece; word() and value() both separate first, but value()
 * also quotes.
 */
#include "shell_quote.h"

namespace omvik {

std::string shell_quoted(std::string_view text) {
    // Empty text comes out as '', which the shell still counts as an argument.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

void ShellLine::separate() {
    if (!text_.empty()) text_ += ' ';
}

ShellLine& ShellLine::word(std::string_view word) {
    separate();
    text_ += word;
    return *this;
}

ShellLine& ShellLine::value(std::string_view text) {
    separate();
    text_ += shell_quoted(text);
    return *this;
}

}  // namespace omvik
