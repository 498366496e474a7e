/*
 * Splits edge labels off tokens, numbers their texts, and reduces a list of edges to one entry per
 * pair of nodes.
 */
#include "reader/edge_labels.h"

#include <algorithm>
#include <utility>

namespace omvik {

EdgeLabelSuffix edge_label_suffix(std::string_view token) {
    const std::size_t at = token.find(kEdgeLabelSeparator);
    if (at == std::string_view::npos) return {};
    // Only the first separator splits; later ones stay in the text. An empty label still counts as
    // present. The view points into the token's characters.
    return {true, token.substr(at + 1)};
}

int32_t EdgeLabelIds::learn(std::string_view text) {
    auto found = ids_.find(text);
    if (found != ids_.end()) return found->second;
    // The id is the position the text is about to take in texts_.
    const auto id = static_cast<int32_t>(texts_.size());
    texts_.emplace_back(text);
    ids_.emplace(std::string(text), id);
    return id;
}

int32_t EdgeLabelIds::find(std::string_view text) const {
    auto found = ids_.find(text);
    return found == ids_.end() ? kOtherEdgeLabel : found->second;
}

// Edges 3-1 and 1-3 with one label become a single 1-3. With two labels the result is false and
// the list is left partly reduced.
bool settle_edge_labels(std::vector<LabelledEdge>& edges, LabelledEdge (&clash)[2]) {
    for (LabelledEdge& edge : edges)
        if (edge.a > edge.b) std::swap(edge.a, edge.b);
    // Stable: the first label written of an edge is the one compared.
    std::stable_sort(edges.begin(), edges.end(), [](const LabelledEdge& x, const LabelledEdge& y) {
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (kept > 0 && edges[kept - 1].a == edges[i].a && edges[kept - 1].b == edges[i].b) {
            if (edges[kept - 1].label != edges[i].label) {
                clash[0] = edges[kept - 1];
                clash[1] = edges[i];
                return false;
            }
            continue;
        }
        edges[kept++] = edges[i];
    }
    edges.resize(kept);
    return true;
}

}  // namespace omvik
