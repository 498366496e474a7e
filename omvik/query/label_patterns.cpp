/*
 * Walks the whole dictionary, reduces each label text to its element and keeps the ids whose
 * element the pattern lists; when nothing fits, the result is empty.
 */
#include "omvik/query/label_patterns.h"

#include <algorithm>

#include "formats/element_projection.h"

namespace omvik {

std::vector<int32_t> accepted_labels(const NodeLabelPattern& pattern, const LabelMap& labels) {
    std::vector<int32_t> ids;
    for (const auto& [text, id] : labels.ids) {
        const std::string_view element = element_of(text);
        if (std::find(pattern.elements.begin(), pattern.elements.end(), element) != pattern.elements.end())
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace omvik
