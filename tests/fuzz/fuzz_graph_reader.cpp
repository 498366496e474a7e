// Any bytes as a database: read every graph, index it with both walks (the
// counted and the literal one must give the same index), skip through it
// with gotoGraph (over the file and over bytes held in memory), write the
// index, and read the edge labels. Must not crash, hang or run into
// undefined behaviour.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/indexing/build_driver.h"
#include "engine/paths/graph_visitor.h"
#include "engine/paths/index_streams.h"
#include "engine/reader/graph_offsets.h"
#include "tests/fuzz/fuzz_input_file.h"

namespace {

// The visitor's walk without its shortcuts, for the build driver.
struct LiteralWalk {
    MstlGPathListener* listener;
    MstlGraphVisitor walk;
    explicit LiteralWalk(MstlGPathListener* path_listener) : listener(path_listener), walk(path_listener) {}
    void run_all(MstlGraph& graph, unsigned long depth) { walk.run_all_literally(graph, depth); }
};

// The index bytes of the database at `path`, walked by `Visitor`.
template <class Listener, class Visitor>
std::string index_database(const std::string& path) {
    std::ifstream in(path);
    LabelMap labels;
    GraphReader_gff reader(labels, in);
    OCPTree tree;
    Listener listener;
    Visitor visitor(&listener);
    BasicBuildManager<OCPTree, Visitor> manager(tree, reader, visitor, 4);
    manager.run();
    std::ostringstream out;
    OMVKIndex index(labels, tree);
    out << index;
    return out.str();
}

// A graph as text: labels by their text, so that readers with different
// dictionaries compare equal.
std::string describe_graph(const MstlGraph& graph, const LabelMap& labels) {
    std::map<int, std::string> names;
    for (const auto& [text, id] : labels.ids) names[id] = text;
    std::string out;
    for (const auto& [number, node] : graph.nodes) {
        out += std::to_string(number) + "=" + (node.label < 0 ? "" : names[node.label]);
        for (int to : node.out_neigh) out += "," + std::to_string(to);
        out += ";";
    }
    return out;
}

// The arrays of a graph as text, labels by their text.
std::string describe_arrays(const omvik::CompactGraph& graph, const LabelMap& labels) {
    std::map<int, std::string> names;
    for (const auto& [text, id] : labels.ids) names[id] = text;
    std::string out = std::to_string(graph.graph_no) + ":";
    for (uint32_t i = 0; i < graph.size(); ++i) {
        out += std::to_string(graph.numbers[i]) + "=" + (graph.labels[i] < 0 ? "" : names[graph.labels[i]]) +
               (graph.looped[i] ? "@" : "");
        for (uint32_t k = graph.first[i]; k < graph.first[i + 1]; ++k) out += "," + std::to_string(graph.adjacent[k]);
        out += ";";
    }
    return out;
}

// Reading straight into arrays gives the arrays of the graph read the
// console's way, graph by graph, and stops where that reading stops.
void check_arrays(const std::string& path) {
    std::ifstream console_in(path), arrays_in(path);
    LabelMap console_labels, array_labels;
    GraphReader_gff console_reader(console_labels, console_in), array_reader(array_labels, arrays_in);
    omvik::CompactGraph read, converted;
    for (;;) {
        MstlGraph graph(console_reader.next_graph);
        const bool more = console_reader.readGraph(&graph);
        if (more != array_reader.readGraph(read)) std::abort();
        if (!more) break;
        omvik::compact_graph_of(graph, converted);
        if (describe_arrays(read, array_labels) != describe_arrays(converted, console_labels)) std::abort();
    }
    if (console_reader.last_stop() != array_reader.last_stop()) std::abort();
}

// Reading edge labels changes no graph: the same arrays as without, each
// entry's label that of its reverse entry; reading stops where it stops
// without labels, or earlier on a label it refuses.
void check_edge_labels(const std::string& path) {
    std::ifstream plain_in(path), labelled_in(path);
    LabelMap plain_labels, labelled_labels;
    omvik::EdgeLabelIds ids;
    GraphReader_gff plain(plain_labels, plain_in), labelled(labelled_labels, labelled_in);
    labelled.learn_edge_labels(ids);
    omvik::CompactGraph a, b;
    for (;;) {
        const bool more = plain.readGraph(a);
        const bool read = labelled.readGraph(b);
        const omvik::ReadStop stop = labelled.last_stop();
        if (!read && (stop == omvik::ReadStop::empty_edge_label || stop == omvik::ReadStop::edge_label_clash)) return;
        if (more != read) std::abort();
        if (!more) break;
        if (describe_arrays(a, plain_labels) != describe_arrays(b, labelled_labels)) std::abort();
        if (!b.has_edge_labels()) continue;
        if (b.edge_label.size() != b.adjacent.size() || b.loop_label.size() != b.size()) std::abort();
        for (uint32_t i = 0; i < b.size(); ++i)
            for (uint32_t k = b.first[i]; k < b.first[i + 1]; ++k) {
                const uint32_t j = b.adjacent[k];
                const uint32_t* back = std::lower_bound(b.adjacent.data() + b.first[j], b.adjacent.data() + b.first[j + 1], i);
                if (b.edge_label[k] != b.edge_label[static_cast<std::size_t>(back - b.adjacent.data())]) std::abort();
            }
    }
    if (plain.last_stop() != labelled.last_stop()) std::abort();
}

std::vector<std::string> read_sequentially(const std::string& path) {
    std::ifstream in(path);
    LabelMap labels;
    GraphReader_gff reader(labels, in);
    std::vector<std::string> graphs;
    for (MstlGraph graph(0); reader.readGraph(&graph); graph.nodes.clear()) graphs.push_back(describe_graph(graph, labels));
    return graphs;
}

// Skipping to a graph and reading it gives what reading from the start gives,
// whether the skip reads the graphs before it or moves on to the graph's
// offset, from the start or from a reader made at an earlier graph.
void check_skipping(const std::string& path, const std::vector<std::string>& graphs) {
    std::vector<uint64_t> offsets;
    {
        std::ifstream in(path);
        offsets = omvik::graph_offsets(in);
    }
    for (std::size_t target = 0; target < graphs.size() && target < 16; ++target) {
        // A last graph cut short by the end of the data has no offset.
        const int ways = target < offsets.size() ? 3 : 1;
        for (int way = 0; way < ways; ++way) {
            std::ifstream in(path);
            LabelMap labels;
            const auto from = static_cast<int32_t>(target / 2);
            std::unique_ptr<GraphReader_gff> reader = way == 2 ? omvik::reader_at(labels, in, from, offsets[target / 2])
                                                               : std::make_unique<GraphReader_gff>(labels, in);
            if (way > 0) reader->know_offsets(&offsets, way == 2 ? offsets[target / 2] : 0);
            MstlGraph graph(0);
            if (!reader->gotoGraph(static_cast<int32_t>(target)) || !reader->readGraph(&graph) ||
                describe_graph(graph, labels) != graphs[target] ||
                (way > 0 && reader->header_offset() + (way == 2 ? offsets[target / 2] : 0) != offsets[target]))
                std::abort();
        }
    }
}

// A reader handed the bytes from a graph's offset up to the next graph's
// reads, skipping by the offsets, what reading from the start gives.
void check_held(const std::string& path, const std::vector<std::string>& graphs) {
    std::ifstream in(path);
    const std::vector<uint64_t> offsets = omvik::graph_offsets(in);
    std::ostringstream whole;
    whole << std::ifstream(path).rdbuf();
    const std::string text = whole.str();
    for (std::size_t target = 0; target < graphs.size() && target < offsets.size() && target < 16; ++target) {
        const std::size_t from = target / 2;
        const uint64_t end = target + 1 < offsets.size() ? offsets[target + 1] : text.size();
        const std::vector<uint64_t> window(offsets.begin() + static_cast<std::ptrdiff_t>(from), offsets.end());
        std::istringstream unused;
        LabelMap labels;
        GraphReader_gff reader(labels, unused);
        reader.read_held(std::string_view(text).substr(offsets[from], end - offsets[from]), static_cast<int32_t>(from));
        reader.know_offsets(&window, offsets[from], static_cast<int32_t>(from));
        MstlGraph graph(0);
        if (!reader.gotoGraph(static_cast<int32_t>(target)) || !reader.readGraph(&graph) ||
            describe_graph(graph, labels) != graphs[target] || reader.header_offset() + offsets[from] != offsets[target])
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;  // large inputs only slow the walk down
    const std::string& path = write_input_file(data, size);
    // The 2^k path counter counts exactly what the literal walk counts.
    if (index_database<MstlGAllPathListener, MstlGraphVisitor>(path) !=
        index_database<MstlGAllPathListener, LiteralWalk>(path))
        __builtin_trap();
    index_database<MstlGOnePathListener, MstlGraphVisitor>(path);
    const std::vector<std::string> graphs = read_sequentially(path);
    check_skipping(path, graphs);
    check_held(path, graphs);
    check_arrays(path);
    check_edge_labels(path);
    return 0;
}
