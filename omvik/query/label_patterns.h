#pragma once
// Query nodes that accept more than their own label, as written before any
// database is known: resolved into label sets (engine/query/label_sets.h)
// against each database's dictionary as the queries are prepared for it
// (database_part.h).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reader/label_map.h"

namespace omvik {

// Node `node` accepts every label whose element (formats/element_projection.h)
// is one of `elements`.
struct NodeLabelPattern {
    int node = 0;
    std::vector<std::string> elements;
};

// The ids of `labels` that `pattern` accepts, ascending.
std::vector<int32_t> accepted_labels(const NodeLabelPattern& pattern, const LabelMap& labels);

}  // namespace omvik
