#include "formats/element_projection.h"

namespace omvik {

std::string_view element_of(std::string_view label) {
    std::size_t end = label.size();
    while (end > 0 && label[end - 1] >= '0' && label[end - 1] <= '9') --end;
    if (end < 2 || (label[end - 1] != '+' && label[end - 1] != '-')) return label;
    // Digits alone are no charge: "C13" keeps them.
    return label.substr(0, end - 1);
}

}  // namespace omvik
