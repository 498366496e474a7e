/*
 * Numbers label texts from 0 in order of first sight, in one map shared by both overloads.
 */
#include "engine/reader/label_map.h"

int LabelMap::getLabel(std::string label) {
    auto found = ids.find(label);
    if (found != ids.end()) return found->second;
    int id = static_cast<int32_t>(ids.size());
    ids.emplace(std::move(label), id);
    return id;
}

int LabelMap::getLabel(std::string_view label) {
    // std::less<> lets find compare the view directly.
    auto found = ids.find(label);
    if (found != ids.end()) return found->second;
    int id = static_cast<int32_t>(ids.size());
    ids.emplace(std::string(label), id);
    return id;
}
