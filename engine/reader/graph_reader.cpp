#include "engine/reader/graph_reader.h"

#include <algorithm>

#include "engine/reader/c_number.h"

using omvik::ReadStop;

namespace {
enum class State { header, node_count, labels, edge_count, edges, done };

bool is_header(std::string_view token) { return !token.empty() && token.front() == '#'; }

// Whether `number` names one of the graph's listed nodes; a node count below
// 1 still lists one label.
bool declared(int number, int64_t node_count) { return number >= 0 && number < std::max<int64_t>(node_count, 1); }

// Where a scanned graph goes: the console's graph, arrays, or nowhere (a
// graph skipped, whose labels and numbers are not even read).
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

struct IntoArrays {
    omvik::CompactGraph& graph;
    bool reads() const { return true; }
    void node(int label) { graph.add_node(label); }
    void edge(int a, int b) { graph.add_edge(a, b); }
    void labels(const std::vector<omvik::LabelledEdge>& edges) { graph.set_edge_labels(edges); }
    void done() { graph.settle(); }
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

void GraphReader_gff::read_held(std::string_view bytes, int32_t first_graph) {
    tokens_.scan_held(bytes);
    next_graph = first_graph;
    last_stop_ = omvik::ReadStop::none;
    cut_short_graph_ = -1;
    stop_offset_ = header_offset_ = 0;
    stop_token_.clear();
}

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

template <class Sink>
GraphReader_gff::Scan GraphReader_gff::scan_graph(Sink& sink) {
    State state = State::header;
    bool have_source = false;
    int source = 0;
    int64_t node_count = 0, edge_count = 0, i = 0;
    std::string_view token;
    labelled_.clear();
    while (!tokens_.at_end() && state != State::done) {
        if (!tokens_.next(token)) {
            last_stop_ = state == State::header ? omvik::ReadStop::clean_end : omvik::ReadStop::data_ended;
            stopped_at({});
            return Scan::failed;
        }
        switch (state) {
            case State::header:
                if (!is_header(token)) {
                    last_stop_ = omvik::ReadStop::no_header;
                    stopped_at(token);
                    return Scan::failed;
                }
                header_offset_ = tokens_.offset_of(token);
                if (sink.reads() && keep_names_) graph_name_.assign(token.substr(1));
                state = State::node_count;
                break;
            case State::node_count:
                node_count = omvik::parse_c_int(token);
                if (node_count == 0) {
                    last_stop_ = omvik::ReadStop::zero_node_count;
                    stopped_at(token);
                    return Scan::failed;
                }
                i = 0;
                state = State::labels;
                break;
            case State::labels:
                // Skipped labels are not looked up: the dictionary only learns what is read.
                if (sink.reads()) sink.node(labels_seen_.id_of(token, label_map));
                if (++i >= node_count) state = State::edge_count;
                break;
            case State::edge_count:
                edge_count = omvik::parse_c_int(token);
                i = 0;
                state = edge_count <= 0 ? State::done : State::edges;
                break;
            case State::edges:
                if (!have_source) {
                    if (sink.reads()) source = omvik::parse_c_int(token);
                    have_source = true;
                } else {
                    if (sink.reads()) {
                        int target = omvik::parse_c_int(token);
                        if (reads_edge_labels() && !take_edge_label(source, target, token)) return Scan::failed;
                        sink.edge(source, target);
                        if (!declared(source, node_count) || !declared(target, node_count)) ++undeclared_edges_;
                    }
                    have_source = false;
                    if (++i >= edge_count) state = State::done;
                }
                break;
            case State::done:
                break;
        }
    }
    if (reads_edge_labels() && sink.reads()) {
        if (!settle_labels()) return Scan::failed;
        sink.labels(labelled_);
    }
    return state == State::done ? Scan::complete : Scan::cut_at_end;
}

bool GraphReader_gff::take_edge_label(int source, int target, std::string_view token) {
    const omvik::EdgeLabelSuffix suffix = omvik::edge_label_suffix(token);
    if (!suffix.found) return true;
    if (suffix.label.empty()) {
        last_stop_ = omvik::ReadStop::empty_edge_label;
        stopped_at(token);
        return false;
    }
    const int32_t seen = seen_edge_labels_.learn(suffix.label);
    if (static_cast<std::size_t>(seen) == seen_as_.size())
        seen_as_.push_back(learning_ ? learning_->learn(suffix.label) : against_->find(suffix.label));
    labelled_.push_back({source, target, seen});
    return true;
}

// Settles the graph's labelled edges and turns them into the ids asked for.
bool GraphReader_gff::settle_labels() {
    omvik::LabelledEdge clash[2];
    if (!omvik::settle_edge_labels(labelled_, clash)) {
        last_stop_ = omvik::ReadStop::edge_label_clash;
        stop_offset_ = header_offset_;
        stop_token_ = std::to_string(clash[0].a) + " " + std::to_string(clash[0].b) + "' both '" +
                      seen_edge_labels_.text(clash[0].label) + "' and '" + seen_edge_labels_.text(clash[1].label);
        return false;
    }
    for (omvik::LabelledEdge& edge : labelled_) edge.label = seen_as_[static_cast<std::size_t>(edge.label)];
    return true;
}

bool GraphReader_gff::readGraph(MstlGraph* graph) {
    IntoGraph sink{graph};
    return read_into(sink);
}

bool GraphReader_gff::readGraph(omvik::CompactGraph& graph) {
    graph.begin(next_graph);
    IntoArrays sink{graph};
    return read_into(sink);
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
