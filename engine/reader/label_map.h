#pragma once
// The label dictionary: label text -> label id, in byte order of the text.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class LabelMap {
public:
    std::map<std::string, int32_t, std::less<>> ids;

    // Returns the id of `label`, giving a new label the current entry count.
    int getLabel(std::string label);
    // The same without building a string for a label already known.
    int getLabel(std::string_view label);
    int getLabel(const char* label) { return getLabel(std::string_view(label)); }
};
