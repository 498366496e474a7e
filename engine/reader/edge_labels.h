#pragma once
// Edge labels of the text format: an edge's second node number may carry a
// suffix, ':' then the label (`0 1:=`). The number scanner reads such a
// token as the bare number, so a reader that ignores labels reads the same
// unlabelled graph; omvik's readers take the suffix as the edge's label.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace omvik {

// What an edge carries when no label is written.
constexpr int32_t kNoEdgeLabel = -1;
// A database edge's label that no query edge has: it matches no labelled
// query edge.
constexpr int32_t kOtherEdgeLabel = -2;

constexpr char kEdgeLabelSeparator = ':';

// The suffix of a node-number token: found tells whether it has a
// separator, label is what follows it (possibly empty, which is an error).
struct EdgeLabelSuffix {
    bool found = false;
    std::string_view label;
};
EdgeLabelSuffix edge_label_suffix(std::string_view token);

// One labelled edge of a graph as written: both node numbers and the
// label's id.
struct LabelledEdge {
    int a = 0;
    int b = 0;
    int32_t label = kNoEdgeLabel;
};

// Edge label texts and their ids. Queries are read learning their labels;
// a database is read against them, so that every label no query has reads
// as kOtherEdgeLabel and the ids stay only read while threads search.
class EdgeLabelIds {
public:
    int32_t learn(std::string_view text);
    int32_t find(std::string_view text) const;
    // The text of a learnt id, for messages.
    const std::string& text(int32_t id) const { return texts_[static_cast<std::size_t>(id)]; }
    std::size_t size() const { return texts_.size(); }

private:
    int32_t id_of(std::string_view text) const;

    std::map<std::string, int32_t, std::less<>> ids_;
    std::vector<std::string> texts_;
};

// Sorts a graph's labelled edges by their unordered pair of node numbers
// and keeps one of each, an edge and its reverse being one edge. Returns
// false, leaving `clash` pointing at the two, when one edge carries two
// different labels.
bool settle_edge_labels(std::vector<LabelledEdge>& edges, LabelledEdge (&clash)[2]);

}  // namespace omvik
