#include "engine/reader/edge_labels.h"

#include <algorithm>
#include <utility>

namespace omvik {

EdgeLabelSuffix edge_label_suffix(std::string_view token) {
    const std::size_t at = token.find(kEdgeLabelSeparator);
    if (at == std::string_view::npos) return {};
    return {true, token.substr(at + 1)};
}

namespace {

// Up to this many labels, looking through them beats the ordered lookup: a
// molecule's bonds have five.
constexpr std::size_t kLookedThrough = 16;

}  // namespace

int32_t EdgeLabelIds::id_of(std::string_view text) const {
    if (texts_.size() <= kLookedThrough) {
        for (std::size_t i = 0; i < texts_.size(); ++i)
            if (texts_[i] == text) return static_cast<int32_t>(i);
        return kOtherEdgeLabel;
    }
    auto found = ids_.find(text);
    return found == ids_.end() ? kOtherEdgeLabel : found->second;
}

int32_t EdgeLabelIds::learn(std::string_view text) {
    if (const int32_t known = id_of(text); known != kOtherEdgeLabel) return known;
    const auto id = static_cast<int32_t>(texts_.size());
    texts_.emplace_back(text);
    ids_.emplace(std::string(text), id);
    return id;
}

int32_t EdgeLabelIds::find(std::string_view text) const { return id_of(text); }

bool settle_edge_labels(std::vector<LabelledEdge>& edges, LabelledEdge (&clash)[2]) {
    for (LabelledEdge& edge : edges)
        if (edge.a > edge.b) std::swap(edge.a, edge.b);
    // Stable: the first label written of an edge is the one compared. A
    // converted file writes its edges in order already.
    const auto before = [](const LabelledEdge& x, const LabelledEdge& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; };
    if (!std::is_sorted(edges.begin(), edges.end(), before)) std::stable_sort(edges.begin(), edges.end(), before);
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
