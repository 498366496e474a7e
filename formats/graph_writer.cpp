/*
 * Puts the edges of each graph in one fixed order and writes the graph out. write() works on the
 * copy sorted_, so the caller's graph is left alone, and builds the text in bytes_, which goes out
 * only if the format's function accepts the graph.
 */
#include "formats/graph_writer.h"

#include <algorithm>

#include "formats/gspan_writer.h"
#include "formats/text_database_writer.h"

namespace omvik {

bool GraphWriter::write(const GraphRecord& graph) {
    sorted_.name = graph.name;
    sorted_.labels = graph.labels;
    sorted_.edges.clear();
    for (auto [u, v] : graph.edges) sorted_.edges.emplace_back(std::min(u, v), std::max(u, v));
    sorted_.edge_labels.clear();
    if (graph.edge_labels.empty()) {
        std::sort(sorted_.edges.begin(), sorted_.edges.end());
    } else {
        // The labels go where their edges go.
        order_.resize(sorted_.edges.size());
        for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
        // Sorts places, not edges: {(1,2), (0,3)} gives order_ {1, 0}, so edge 1 and its label
        // come first.
        std::sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) { return sorted_.edges[a] < sorted_.edges[b]; });
        edges_.assign(sorted_.edges.begin(), sorted_.edges.end());
        for (std::size_t i = 0; i < order_.size(); ++i) {
            sorted_.edges[i] = edges_[order_[i]];
            sorted_.edge_labels.push_back(graph.edge_labels[order_[i]]);
        }
    }
    bytes_.clear();
    // graphs_ still counts only the graphs before this one: it is the 0-based position that names
    // a nameless gspan graph.
    const bool written = format_ == GraphFormat::gspan ? append_gspan_graph(bytes_, sorted_, graphs_)
                                                       : append_text_graph(bytes_, sorted_);
    if (!written) return false;
    out_.put(bytes_.data(), bytes_.size());
    ++graphs_;
    return true;
}

void GraphWriter::finish() {
    if (format_ != GraphFormat::gspan) return;
    bytes_.clear();
    append_gspan_end(bytes_);
    out_.put(bytes_.data(), bytes_.size());
}

}  // namespace omvik
