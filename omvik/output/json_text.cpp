#include "omvik/output/json_text.h"

namespace omvik {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Bytes copied without a look: printable ASCII other than '"' and '\\'.
constexpr bool is_plain(unsigned char byte) { return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\'; }

void append_escape(std::string& out, unsigned char byte) {
    switch (byte) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xf]};
    out.append(escape, sizeof escape);
}

// The length of the well-formed sequence at `p`, or 0 with `bad` set to the
// length of the maximal subpart to replace. `p` is below `end` and not ASCII.
std::size_t sequence_length(const unsigned char* p, const unsigned char* end, std::size_t& bad) {
    unsigned char lead = *p;
    std::size_t continuations;
    // The second byte's range is narrower after these leads: it is what
    // excludes overlong forms, surrogates and code points above 10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        bad = 1;
        return 0;
    }
    for (std::size_t i = 1; i <= continuations; ++i) {
        if (p + i == end || p[i] < low || p[i] > high) {
            bad = i;
            return 0;
        }
        low = 0x80;
        high = 0xBF;
    }
    return continuations + 1;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte an escape "%XY" at the start of `text` stands for, when omvik
// writes it so; else -1.
int escaped_byte(std::string_view text) {
    if (text.size() < 3 || text[0] != '%') return -1;
    const int high = hex_digit(text[1]), low = hex_digit(text[2]);
    if (high < 0 || low < 0) return -1;
    const int byte = high * 16 + low;
    const bool written_escaped = byte == '%' || byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
    return written_escaped ? byte : -1;
}

}  // namespace

void append_json_name(std::string& out, std::string_view token) {
    std::string name;
    name.reserve(token.size());
    for (std::size_t i = 0; i < token.size(); ++i) {
        const int byte = escaped_byte(token.substr(i));
        if (byte < 0) {
            name += token[i];
        } else {
            name += static_cast<char>(byte);
            i += 2;
        }
    }
    append_json_string(out, name);
}

void append_json_string(std::string& out, std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    out += '"';
    while (p != end) {
        const auto* run = p;
        while (p != end && is_plain(*p)) ++p;
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (p == end) break;
        if (*p < 0x80) {
            append_escape(out, *p++);
            continue;
        }
        std::size_t bad = 0;
        std::size_t length = sequence_length(p, end, bad);
        if (length > 0) {
            out.append(reinterpret_cast<const char*>(p), length);
            p += length;
        } else {
            // One U+FFFD for the whole run of ill-formed bytes.
            out += kReplacement;
            p += bad;
            while (p != end && *p >= 0x80 && sequence_length(p, end, bad) == 0) p += bad;
        }
    }
    out += '"';
}

}  // namespace omvik
