#include "engine/reader/graph_reader.h"

#include <algorithm>

#include "engine/reader/graph_scan.h"

using omvik::ReadStop;

namespace {
// Where a scanned graph goes: the console's graph, or nowhere (a graph
// skipped, whose labels and numbers are not even read).
struct IntoGraph {
    MstlGraph* graph;
    bool reads() const { return graph != nullptr; }
    void node(int label) { graph->insertNode(label); }
    void edge(int a, int b) {
        graph->insertEdge(a, b);
        graph->insertEdge(b, a);
    }
    void labels(const std::vector<omvik::LabelledEdge>&) {}
    void done() {}
};

}  // namespace

const char* omvik::describe(omvik::ReadStop stop) {
    switch (stop) {
        case omvik::ReadStop::none: return "nothing";
        case omvik::ReadStop::stream_unusable: return "an unreadable or finished stream";
        case omvik::ReadStop::clean_end: return "the end of the data";
        case omvik::ReadStop::no_header: return "no header";
        case omvik::ReadStop::zero_node_count: return "a node count of 0";
        case omvik::ReadStop::data_ended: return "data ending inside the graph";
        case omvik::ReadStop::cut_at_end: return "data ending inside the graph";
        case omvik::ReadStop::target_passed: return "a graph already passed";
        case omvik::ReadStop::empty_edge_label: return "an empty edge label";
        case omvik::ReadStop::edge_label_clash: return "an edge with two labels";
    }
    return "nothing";
}

GraphReader_gff::GraphReader_gff(LabelMap& labels, std::istream& input)
    : GraphReader(labels), in(input), file_(dynamic_cast<const std::ifstream*>(&input)), tokens_(input) {}

bool GraphReader_gff::usable() const {
    return open() && !tokens_.at_end() && !in.eof() && !in.bad();
}

bool GraphReader_gff::ended_cleanly() const {
    if (cut_short_graph_ >= 0) return false;
    // A last graph whose final token ends the data leaves the scanner at its
    // end: the next read finds the stream finished, which is the clean end too.
    return last_stop_ == omvik::ReadStop::clean_end ||
           (last_stop_ == omvik::ReadStop::stream_unusable && open() && tokens_.at_end() && !in.bad());
}

void GraphReader_gff::stopped_at(std::string_view token) {
    stop_offset_ = token.empty() ? tokens_.bytes_read() : tokens_.offset_of(token);
    stop_token_.assign(token);
}

bool GraphReader_gff::readGraph(MstlGraph* graph) {
    IntoGraph sink{graph};
    return read_into(sink);
}

bool GraphReader_gff::gotoGraph(int32_t target) {
    if (!usable()) return fail(omvik::ReadStop::stream_unusable);
    if (target < next_graph) return fail(omvik::ReadStop::target_passed);
    const auto known = static_cast<std::size_t>(target - offsets_from_);
    if (offsets_ && target > next_graph && target >= offsets_from_ && known < offsets_->size() && (*offsets_)[known] >= base_ &&
        tokens_.skip_to((*offsets_)[known] - base_))
        next_graph = target;
    // A graph cut short by the end of the data is not counted: nothing follows it.
    while (next_graph < target && !tokens_.at_end()) {
        IntoGraph skip{nullptr};
        Scan scan = scan_graph(skip);
        if (scan == Scan::failed) return false;
        if (scan == Scan::cut_at_end) return fail(omvik::ReadStop::data_ended);
        ++next_graph;
    }
    if (next_graph == target && !tokens_.at_end()) {
        last_stop_ = omvik::ReadStop::none;
        return true;
    }
    return fail(next_graph == target ? omvik::ReadStop::clean_end : omvik::ReadStop::data_ended);
}
