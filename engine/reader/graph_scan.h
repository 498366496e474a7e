#pragma once
// How GraphReader_gff scans one graph into a sink, shared by its reading
// into the console's graph (graph_reader.cpp) and into omvik's arrays
// (compact_graph_reading.cpp), which live apart so that the console does not
// carry the arrays. A sink takes node(label), edge(a, b), labels(edges) and
// done(); reads() false skips the graph without reading its labels and
// numbers. Included by those two files only.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "engine/reader/c_number.h"
#include "engine/reader/graph_reader.h"

namespace graph_scan {

enum class State { header, node_count, labels, edge_count, edges, done };

inline bool is_header(std::string_view token) { return !token.empty() && token.front() == '#'; }

// Whether `number` names one of the graph's listed nodes; a node count below
// 1 still lists one label.
inline bool declared(int number, int64_t node_count) { return number >= 0 && number < std::max<int64_t>(node_count, 1); }

}  // namespace graph_scan

template <class Sink>
GraphReader_gff::Scan GraphReader_gff::scan_graph(Sink& sink) {
    graph_scan::State state = graph_scan::State::header;
    bool have_source = false;
    int source = 0;
    int64_t node_count = 0, edge_count = 0, i = 0;
    std::string_view token;
    labelled_.clear();
    while (!tokens_.at_end() && state != graph_scan::State::done) {
        if (!tokens_.next(token)) {
            last_stop_ = state == graph_scan::State::header ? omvik::ReadStop::clean_end : omvik::ReadStop::data_ended;
            stopped_at({});
            return Scan::failed;
        }
        switch (state) {
            case graph_scan::State::header:
                if (!graph_scan::is_header(token)) {
                    last_stop_ = omvik::ReadStop::no_header;
                    stopped_at(token);
                    return Scan::failed;
                }
                header_offset_ = tokens_.offset_of(token);
                if (sink.reads() && keep_names_) graph_name_.assign(token.substr(1));
                state = graph_scan::State::node_count;
                break;
            case graph_scan::State::node_count:
                node_count = omvik::parse_c_int(token);
                if (node_count == 0) {
                    last_stop_ = omvik::ReadStop::zero_node_count;
                    stopped_at(token);
                    return Scan::failed;
                }
                i = 0;
                state = graph_scan::State::labels;
                break;
            case graph_scan::State::labels:
                // Skipped labels are not looked up: the dictionary only learns what is read.
                if (sink.reads()) sink.node(labels_seen_.id_of(token, label_map));
                if (++i >= node_count) state = graph_scan::State::edge_count;
                break;
            case graph_scan::State::edge_count:
                edge_count = omvik::parse_c_int(token);
                i = 0;
                state = edge_count <= 0 ? graph_scan::State::done : graph_scan::State::edges;
                break;
            case graph_scan::State::edges:
                if (!have_source) {
                    if (sink.reads()) source = omvik::parse_c_int(token);
                    have_source = true;
                } else {
                    if (sink.reads()) {
                        int target = omvik::parse_c_int(token);
                        if (reads_edge_labels() && !(this->*take_label_)(source, target, token)) return Scan::failed;
                        sink.edge(source, target);
                        if (!graph_scan::declared(source, node_count) || !graph_scan::declared(target, node_count)) ++undeclared_edges_;
                    }
                    have_source = false;
                    if (++i >= edge_count) state = graph_scan::State::done;
                }
                break;
            case graph_scan::State::done:
                break;
        }
    }
    if (reads_edge_labels() && sink.reads()) {
        if (!(this->*settle_labels_)()) return Scan::failed;
        sink.labels(labelled_);
    }
    return state == graph_scan::State::done ? Scan::complete : Scan::cut_at_end;
}

template <class Sink>
bool GraphReader_gff::read_into(Sink& sink) {
    if (!usable()) return fail(omvik::ReadStop::stream_unusable);
    Scan scan = scan_graph(sink);
    if (scan == Scan::failed) return false;
    if (sink.reads()) sink.done();
    last_stop_ = omvik::ReadStop::none;
    if (scan == Scan::cut_at_end) {
        last_stop_ = omvik::ReadStop::cut_at_end;
        cut_short_graph_ = next_graph;
        stopped_at({});
    }
    ++next_graph;
    return true;
}

