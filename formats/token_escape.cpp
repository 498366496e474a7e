/*
 * Replaces whitespace bytes with percent codes in one shared loop, whose flag decides whether '%'
 * itself is replaced too.
 */
#include "formats/token_escape.h"

#include "engine/reader/c_number.h"

namespace omvik {

namespace {

void append_escaping(std::string& out, std::string_view text, bool percent_too) {
    static const char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!is_c_space(c) && !(percent_too && byte == '%')) {
            out += c;
            continue;
        }
        out += '%';
        // The byte is unsigned, so the shift stays within 0 to 15: a tab, 0x09, gives "%09".
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
}

}  // namespace

void append_escaped(std::string& out, std::string_view text) { append_escaping(out, text, true); }

std::string escaped(std::string_view text) {
    std::string out;
    append_escaped(out, text);
    return out;
}

std::string joined_token(std::string_view text) {
    std::string out;
    // With false, "a%20b c" becomes "a%20b%20c" rather than "a%2520b%20c".
    append_escaping(out, text, false);
    return out;
}

}  // namespace omvik
