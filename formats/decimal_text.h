#pragma once
// Whole numbers written in decimal without locale or allocation, for the
// writers of graph files.

#include <charconv>
#include <cstdint>
#include <string>

namespace omvik {

inline void append_decimal(std::string& out, uint64_t value) {
    char digits[20];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace omvik
