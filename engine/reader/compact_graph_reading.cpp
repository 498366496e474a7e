/*
 * Reads graphs from bytes held in memory into arrays: read_held hands over the bytes and resets
 * the numbering and the stop state, then each readGraph empties the graph's gathered input and
 * scans through a sink whose done() settles it.
 */
#include <string_view>

#include "engine/reader/graph_scan.h"

namespace {

// Where omvik's reading puts a scanned graph: arrays.
struct IntoArrays {
    omvik::CompactGraph& graph;
    bool reads() const { return true; }
    void node(int label) { graph.add_node(label); }
    void edge(int a, int b) { graph.add_edge(a, b); }
    void labels(const std::vector<omvik::LabelledEdge>& edges) { graph.set_edge_labels(edges); }
    void done() { graph.settle(); }
};
}  // namespace

void GraphReader_gff::read_held(std::string_view bytes, int32_t first_graph) {
    tokens_.scan_held(bytes);
    next_graph = first_graph;
    last_stop_ = omvik::ReadStop::none;
    cut_short_graph_ = -1;
    stop_offset_ = header_offset_ = 0;
    stop_token_.clear();
}

bool GraphReader_gff::readGraph(omvik::CompactGraph& graph) {
    graph.begin(next_graph);
    IntoArrays sink{graph};
    return read_into(sink);
}

