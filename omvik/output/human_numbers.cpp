/*
 * Formats counts, sizes and times with std::to_chars, which ignores the locale. The larger texts
 * are built from the smaller ones: with_thousands groups digits for counted and megabytes, and
 * build_summary joins these with seconds_text.
 */
#include "omvik/output/human_numbers.h"

#include <algorithm>
#include <charconv>

namespace omvik {

std::string with_thousands(std::uint64_t value) {
    // The largest value, 2^64 - 1, has exactly 20 digits; to_chars adds no terminating null, so
    // the length comes from its end pointer.
    char digits[20];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::size_t size = static_cast<std::size_t>(end - digits);
    std::string text;
    text.reserve(size + size / 3);
    for (std::size_t i = 0; i < size; ++i) {
        // A comma goes where a multiple of three digits remains: in 19658, before the 6, with
        // three left.
        if (i > 0 && (size - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string megabytes(std::uint64_t bytes) {
    // Written so that it cannot overflow near 2^64.
    std::uint64_t tenths = bytes / 100000 + (bytes % 100000 >= 50000 ? 1 : 0);
    // Rounding comes before the split, so a carry reaches the whole part: 9,960,000 bytes are 100
    // tenths, "10.0 MB".
    std::string text = with_thousands(tenths / 10);
    text += '.';
    text += static_cast<char>('0' + tenths % 10);
    text += " MB";
    return text;
}

std::string seconds_text(double seconds, int decimals) {
    // Negated so that NaN, which fails every comparison, also becomes 0.
    if (!(seconds > 0)) seconds = 0;
    decimals = std::clamp(decimals, 0, 9);
    char digits[400];  // enough for any finite double in fixed notation
    auto written = std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed, decimals);
    std::string text(digits, written.ec == std::errc() ? written.ptr : digits);
    text += " s";
    return text;
}

std::string counted(std::uint64_t count, const char* singular, const char* plural) {
    std::string text = with_thousands(count);
    text += ' ';
    text += count == 1 ? singular : plural;
    return text;
}

std::string build_summary(std::uint64_t graphs, std::uint64_t labels, std::uint64_t paths,
                          std::uint64_t index_bytes, double seconds) {
    std::string text = counted(graphs, "graph", "graphs");
    text += ", ";
    text += counted(labels, "label", "labels");
    text += ", ";
    text += counted(paths, "path", "paths");
    text += ", ";
    text += megabytes(index_bytes);
    text += " index, ";
    text += seconds_text(seconds, 2);
    return text;
}

}  // namespace omvik
