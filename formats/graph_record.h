#pragma once
// A graph on its way from one file format to another: its name and its node
// labels as tokens of the text format (escaped, see token_escape.h, so none
// holds whitespace), and its undirected edges between node positions, each
// once.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace omvik {

struct GraphRecord {
    std::string name;
    std::vector<std::string> labels;
    std::vector<std::pair<uint32_t, uint32_t>> edges;  // both ends below labels.size()
    // Empty when no edge is labelled; else beside `edges`, each edge's label
    // as a token (empty: that edge has none).
    std::vector<std::string> edge_labels;
};

}  // namespace omvik
