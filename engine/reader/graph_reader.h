#pragma once
// Reading graphs one after another from a graph database text, and skipping
// forward to a graph by number.

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reader/compact_graph.h"
#include "engine/reader/edge_labels.h"
#include "engine/reader/label_map.h"
#include "engine/reader/mstl_graph.h"
#include "engine/reader/short_label_cache.h"
#include "engine/reader/token_scanner.h"

class GraphReader {
public:
    LabelMap& label_map;

    explicit GraphReader(LabelMap& labels) : label_map(labels) {}

    // Reads the next graph into `graph` (expected empty). True when a graph was read.
    virtual bool readGraph(MstlGraph* graph) = 0;
    // Skips forward until the next graph is number `target`; never moves back.
    virtual bool gotoGraph(int32_t target) = 0;

protected:
    ~GraphReader() = default;
};

namespace omvik {

// Why the last readGraph or gotoGraph call stopped.
enum class ReadStop {
    none,               // it succeeded
    stream_unusable,    // the stream is not open, or at its end, or bad
    clean_end,          // no token was left where a graph could begin
    no_header,          // a graph did not begin with a '#' token
    zero_node_count,    // the node count read as 0
    data_ended,         // the data ended where a token of the graph was expected
    cut_at_end,         // success, but the data ended inside the graph
    target_passed,      // gotoGraph was asked for a graph already passed
    empty_edge_label,   // an edge's label separator had no label after it
    edge_label_clash,   // one edge was written with two different labels
};

// Describes a stop for a message, e.g. "a node count of 0".
const char* describe(ReadStop stop);

}  // namespace omvik

// Reader of the database text format: per graph a '#' header token, a node
// count n, n labels, an edge count m and m pairs of node numbers. Every edge
// is stored in both directions. A graph whose edge count reads as 0 or less
// ends right after that count.
class GraphReader_gff final : public GraphReader {
public:
    std::istream& in;
    int32_t next_graph = 0;

    // Reads `input`; a file stream that is not open reads as unusable.
    GraphReader_gff(LabelMap& labels, std::istream& input);

    // From now on reads `bytes`, held by the caller, whose first graph is
    // number `first_graph`; offsets count from their start and the stream
    // is read no further (it still tells a failed read by its state).
    void read_held(std::string_view bytes, int32_t first_graph);

    bool readGraph(MstlGraph* graph) override;
    bool gotoGraph(int32_t target) override;
    // Reads the next graph straight into arrays: the same graph, in the form
    // the search reads.
    bool readGraph(omvik::CompactGraph& graph);

    omvik::ReadStop last_stop() const { return last_stop_; }
    // The number of a graph that readGraph returned cut short by the end of
    // the data, or -1.
    int32_t cut_short_graph() const { return cut_short_graph_; }

    // Whether reading has stopped at the clean end of the data and nowhere
    // else: no graph cut short, no token where a graph should begin.
    bool ended_cleanly() const;
    // Where and on what the last failed call stopped: the byte offset of the
    // token it could not take (the end of the data when there was none) and
    // that token's text.
    uint64_t stop_offset() const { return stop_offset_; }
    const std::string& stop_token() const { return stop_token_; }
    // Bytes taken from the stream so far, for progress.
    uint64_t bytes_read() const { return tokens_.bytes_read(); }
    // The offset, from where the stream stood when the reader was made, of
    // the header of the graph last read or skipped.
    uint64_t header_offset() const { return header_offset_; }

    // With names kept, graph_name() is the header of the graph readGraph
    // read last, without its '#'. Off by default: it costs a copy per graph.
    void keep_names(bool keep) { keep_names_ = keep; }
    const std::string& graph_name() const { return graph_name_; }
    // Edges read so far, by readGraph, that name a node outside the graph's
    // node list.
    uint64_t undeclared_edges() const { return undeclared_edges_; }

    // Reads the label suffix of each edge (edge_labels.h) into ids of
    // `ids`, which learns the new ones (queries). Off by default, as the
    // consoles read: a suffix is then ignored. An empty label, or one edge
    // given two labels, stops the reader.
    void learn_edge_labels(omvik::EdgeLabelIds& ids);
    // The same, reading every label `ids` lacks as kOtherEdgeLabel (a
    // database read against its queries' labels).
    void read_edge_labels_against(const omvik::EdgeLabelIds& ids);
    // The labelled edges of the graph readGraph read last, one per edge
    // with its smaller number first, in ascending pairs.
    const std::vector<omvik::LabelledEdge>& edge_labels() const { return labelled_; }
    // The distinct edge labels met so far.
    std::size_t edge_labels_met() const { return seen_as_.size(); }

    // Where the headers of graphs `first_graph` on begin in the file, known
    // beforehand (null: not known); the stream stood at byte `base` of the
    // file when the reader was made. gotoGraph then moves on to a graph
    // whose header lies in the block at hand without reading the graphs
    // before it.
    void know_offsets(const std::vector<uint64_t>* offsets, uint64_t base, int32_t first_graph = 0) {
        offsets_ = offsets;
        base_ = base;
        offsets_from_ = first_graph;
    }

private:
    enum class Scan { complete, cut_at_end, failed };

    // Reads one graph into `sink`, which may skip it (see the .cpp).
    template <class Sink>
    Scan scan_graph(Sink& sink);
    template <class Sink>
    bool read_into(Sink& sink);
    bool usable() const;
    bool fail(omvik::ReadStop why) {
        last_stop_ = why;
        return false;
    }

    // Records where reading stopped; `token` is empty when the data ended.
    void stopped_at(std::string_view token);

    bool open() const { return !file_ || file_->is_open(); }

    const std::ifstream* file_;  // `in` when it is a file stream
    omvik::TokenScanner tokens_;
    omvik::ShortLabelCache labels_seen_;
    omvik::ReadStop last_stop_ = omvik::ReadStop::none;
    int32_t cut_short_graph_ = -1;
    uint64_t stop_offset_ = 0;
    uint64_t header_offset_ = 0;
    std::string stop_token_;
    bool keep_names_ = false;
    std::string graph_name_;
    uint64_t undeclared_edges_ = 0;
    const std::vector<uint64_t>* offsets_ = nullptr;
    uint64_t base_ = 0;
    int32_t offsets_from_ = 0;  // the graph of (*offsets_)[0]
    // Edge labels, read only when asked for (see read_edge_labels).
    omvik::EdgeLabelIds* learning_ = nullptr;
    const omvik::EdgeLabelIds* against_ = nullptr;
    // Set by the two calls that ask for labels, which live with the label
    // reading (edge_label_reading.cpp) so that a program never asking, the
    // console, does not carry it.
    bool (GraphReader_gff::*take_label_)(int, int, std::string_view) = nullptr;
    bool (GraphReader_gff::*settle_labels_)() = nullptr;
    bool reads_edge_labels() const { return take_label_ != nullptr; }
    omvik::EdgeLabelIds seen_edge_labels_;  // every label met, for the clash check
    std::vector<int32_t> seen_as_;          // a seen label's id in the ids asked for
    std::vector<omvik::LabelledEdge> labelled_;
    bool take_edge_label(int source, int target, std::string_view token);
    bool settle_labels();
};
