#pragma once
// Reads a decimal number the way the C library's atoi does on this platform,
// that is (int)strtol(text, nullptr, 10), without undefined behaviour:
// leading C-locale whitespace, an optional '+' or '-', then digits up to the
// first other byte; no digits read as 0; a value beyond the 64-bit range
// saturates there, and the result keeps the low 32 bits of the 64-bit value.

#include <cstdint>
#include <string_view>

namespace omvik {

constexpr bool is_c_space(char c) {
    // Most bytes read are above the space, which one comparison tells.
    return static_cast<unsigned char>(c) <= ' ' &&
           (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
}

constexpr int parse_c_int(std::string_view text) {
    // Most numbers read are a few digits alone, which need none of the
    // checks below.
    if (!text.empty() && text.size() <= 9) {
        uint32_t digits_only = 0;
        std::size_t i = 0;
        for (; i != text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            digits_only = digits_only * 10 + static_cast<uint32_t>(text[i] - '0');
        if (i == text.size()) return static_cast<int>(digits_only);
    }
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && is_c_space(*p)) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const uint64_t limit = negative ? (uint64_t{1} << 63) : (uint64_t{1} << 63) - 1;
    uint64_t value = 0;
    bool saturated = false;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        unsigned digit = static_cast<unsigned>(*p - '0');
        if (saturated || value > (limit - digit) / 10) {
            saturated = true;
            continue;
        }
        value = value * 10 + digit;
    }
    if (saturated) value = limit;
    uint64_t as_long = negative ? uint64_t{0} - value : value;
    return static_cast<int32_t>(static_cast<uint32_t>(as_long));
}

}  // namespace omvik
