/*
 * Builds command lines by appending words to one string, quoting values on the way, and writes
 * text with its control bytes made visible for messages. Quoting leaves control bytes alone, so
 * ShellLine tests each value until one holds such a byte and keeps a copy of that value.
 */
#include "omvik/shards/shell_quote.h"

#include <cstdio>

namespace omvik {

namespace {

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
// pass for a control byte.
bool is_control_byte(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

}  // namespace

std::string shell_quoted(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

bool has_control_byte(std::string_view text) {
    for (char c : text)
        if (is_control_byte(c)) return true;
    return false;
}

std::string escaped_for_display(std::string_view text) {
    std::string shown = "$'";
    for (char c : text) {
        switch (c) {
            case '\n': shown += "\\n"; break;
            case '\t': shown += "\\t"; break;
            case '\r': shown += "\\r"; break;
            case '\\': shown += "\\\\"; break;
            case '\'': shown += "\\'"; break;
            default:
                if (is_control_byte(c)) {
                    // Room for backslash, x, two digits and the closing NUL: byte 0x1b becomes
                    // \x1b.
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    shown += hex;
                } else {
                    shown += c;
                }
        }
    }
    return shown + "'";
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
    // An empty value still adds '', so it stays an argument of its own.
    text_ += shell_quoted(text);
    if (!has_control_value_ && has_control_byte(text)) {
        has_control_value_ = true;
        control_value_.assign(text);
    }
    return *this;
}

}  // namespace omvik
