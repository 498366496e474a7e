#pragma once
// The label dictionary: label text -> label id, in byte order of the text.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class LabelMap {
public:
    std::map<std::string, int32_t, std::less<>> ids;

    // Returns the id of `label`, giving a new label the current entry count.
    int getLabel(std::string label);
    // The same without building a string for a label already known.
    int getLabel(std::string_view label);
    int getLabel(const char* label) { return getLabel(std::string_view(label)); }
};

// The text of each label of `labels`, by its id.
inline std::vector<const std::string*> texts_by_id(const LabelMap& labels) {
    std::vector<const std::string*> texts(labels.ids.size());
    for (const auto& [text, id] : labels.ids) texts[static_cast<std::size_t>(id)] = &text;
    return texts;
}
