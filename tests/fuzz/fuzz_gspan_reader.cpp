// Any bytes as a gspan file: every record is read as a graph, said as bad,
// or the file is refused; the reader must end, and must not crash or run
// into undefined behaviour. What it gives must hold together: labels and
// names are single tokens, edges join declared nodes, each once, with its label. Written in
// the text format, the graphs read back the same with the engine's reader;
// written as gspan, they read back the same with this reader. Each record
// lies where its range says, from its 't' line on, after the one before.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/reader/graph_reader.h"
#include "formats/graph_writer.h"
#include "formats/gspan_reader.h"
#include "tests/fuzz/fuzz_input_file.h"

namespace {

using omvik::GraphRecord;

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool is_token(const std::string& text) {
    for (char c : text)
        if (c == ' ' || (c >= '\t' && c <= '\r')) return false;
    return true;
}

void check_range(omvik::ByteRange range, const std::string& bytes, uint64_t& reached) {
    if (range.begin < reached || range.end < range.begin || range.end > bytes.size()) std::abort();
    const std::size_t first = bytes.find_first_not_of(" \t\v\f\r", range.begin);
    if (first == std::string::npos || bytes[first] != 't') std::abort();
    reached = range.end;
}

std::vector<GraphRecord> read_gspan(const std::string& path) {
    omvik::ByteInput input;
    if (!input.open(path)) std::abort();
    const std::string bytes = read_bytes(path);
    omvik::FileLines lines(input);
    omvik::GspanReader reader(lines);
    std::vector<GraphRecord> graphs;
    GraphRecord graph;
    omvik::RecordProblem problem;
    uint64_t reached = 0;
    for (;;) {
        switch (reader.next(graph, problem)) {
            case omvik::GspanReader::Next::graph:
                check_range(reader.range(), bytes, reached);
                graphs.push_back(graph);
                continue;
            case omvik::GspanReader::Next::bad_record:
                if (problem.line == 0 || problem.what.empty()) std::abort();
                check_range(reader.range(), bytes, reached);
                continue;
            default: return graphs;
        }
    }
}

void check(const GraphRecord& graph) {
    if (graph.labels.empty() || !is_token(graph.name)) std::abort();
    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (const std::string& label : graph.labels)
        if (label.empty() || !is_token(label)) std::abort();
    for (auto [u, v] : graph.edges)
        if (u >= graph.labels.size() || v >= graph.labels.size() ||
            !seen.insert({std::min(u, v), std::max(u, v)}).second)
            std::abort();
}

class FileTarget final : public omvik::ByteTarget {
public:
    explicit FileTarget(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {}
    bool write_bytes(const char* data, std::size_t size) override {
        out_.write(data, static_cast<std::streamsize>(size));
        return static_cast<bool>(out_);
    }

private:
    std::ofstream out_;
};

void write(const std::vector<GraphRecord>& graphs, omvik::GraphFormat format, const std::string& path) {
    FileTarget target(path);
    omvik::OutputBuffer out(target);
    omvik::GraphWriter writer(format, out);
    for (const GraphRecord& graph : graphs)
        if (!writer.write(graph)) std::abort();
    writer.finish();
}

// The graphs as sets of labelled edges between labelled nodes, the form both
// readers must agree on ("" for an edge without a label).
using Shape = std::pair<std::vector<std::string>, std::set<std::tuple<uint32_t, uint32_t, std::string>>>;

Shape shape_of(const GraphRecord& graph) {
    Shape shape{graph.labels, {}};
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
        auto [u, v] = graph.edges[i];
        shape.second.insert({std::min(u, v), std::max(u, v), graph.edge_labels.empty() ? "" : graph.edge_labels[i]});
    }
    return shape;
}

void check_text_reading(const std::vector<GraphRecord>& graphs, const std::string& path) {
    std::ifstream in(path);
    LabelMap labels;
    GraphReader_gff reader(labels, in);
    reader.keep_names(true);
    omvik::EdgeLabelIds edge_ids;
    reader.learn_edge_labels(edge_ids);
    std::size_t next = 0;
    for (;; ++next) {
        MstlGraph graph(reader.next_graph);
        if (!reader.readGraph(&graph)) break;
        if (next >= graphs.size() || reader.graph_name() != graphs[next].name) std::abort();
        std::vector<std::string> texts(labels.ids.size());
        for (const auto& [text, id] : labels.ids) texts[static_cast<std::size_t>(id)] = text;
        std::map<std::pair<int, int>, std::string> edge_labels;
        for (const omvik::LabelledEdge& edge : reader.edge_labels()) edge_labels[{edge.a, edge.b}] = edge_ids.text(edge.label);
        Shape shape;
        for (const auto& [number, node] : graph.nodes) {
            if (node.label < 0) std::abort();
            shape.first.push_back(texts[static_cast<std::size_t>(node.label)]);
            for (int neighbour : node.out_neigh)
                if (neighbour >= number)
                    shape.second.insert({static_cast<uint32_t>(number), static_cast<uint32_t>(neighbour),
                                         edge_labels[{number, neighbour}]});
        }
        if (shape != shape_of(graphs[next])) std::abort();
    }
    if (next != graphs.size() || !reader.ended_cleanly()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;  // longer files only take longer
    const std::string path = write_input_file(data, size);
    const std::vector<GraphRecord> graphs = read_gspan(path);
    for (const GraphRecord& graph : graphs) check(graph);

    const std::string text = path + ".txt", gspan = path + ".gspan";
    write(graphs, omvik::GraphFormat::text, text);
    check_text_reading(graphs, text);
    write(graphs, omvik::GraphFormat::gspan, gspan);
    const std::vector<GraphRecord> again = read_gspan(gspan);
    if (again.size() != graphs.size()) std::abort();
    for (std::size_t i = 0; i < graphs.size(); ++i)
        if (again[i].name != graphs[i].name || shape_of(again[i]) != shape_of(graphs[i])) std::abort();
    return 0;
}
