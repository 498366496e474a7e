#pragma once
// Text without the C-locale whitespace (reader/c_number.h) at its ends, for
// the readers of line-based formats.

#include <string_view>

#include "engine/reader/c_number.h"

namespace omvik {

inline std::string_view trailing_trimmed(std::string_view text) {
    while (!text.empty() && is_c_space(text.back())) text.remove_suffix(1);
    return text;
}

inline std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_c_space(text.front())) text.remove_prefix(1);
    return trailing_trimmed(text);
}

}  // namespace omvik
