/*
 * Counts the labelled edges of each graph in one pass: edges become triple ids, which are sorted
 * so that equal ones merge into one counted entry, and the label texts are copied out after the
 * last graph. `TripleCountJob` runs that pass on its own thread or inside `take`, and holds the
 * result until `take` moves it out.
 */
#include "engine/indexing/edge_triple_count.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <system_error>
#include <utility>

#include "engine/io/mapped_file.h"
#include "engine/io/positioned_stream.h"
#include "engine/reader/compact_graph.h"
#include "engine/reader/edge_labels.h"
#include "engine/reader/graph_reader.h"
#include "engine/reader/label_map.h"

namespace omvik {

namespace {

// Whether the bytes may hold an edge label at all: a database without the
// separator is not read a second time.
bool may_hold_edge_labels(int db_fd) {
    // A file that cannot be mapped passes as one that may hold labels, so the full read decides.
    MappedFile file;
    if (file.map(db_fd, false).outcome != MappedFile::Outcome::mapped) return true;
    return file.size() > 0 && std::memchr(file.data(), kEdgeLabelSeparator, file.size()) != nullptr;
}

}  // namespace

TripleCounting count_edge_triples(int db_fd, EdgeTripleCounts& counts) {
    counts = EdgeTripleCounts();
    if (!may_hold_edge_labels(db_fd)) return TripleCounting::no_edge_labels;
    PositionedStream db(db_fd);
    LabelMap labels;
    EdgeLabelIds edge_ids;
    GraphReader_gff reader(labels, db);
    reader.learn_edge_labels(edge_ids);
    std::map<EdgeTriple, uint32_t> ids;
    std::vector<TripleCount> graph;
    CompactGraph read;
    bool any = false;
    for (;;) {
        if (!reader.readGraph(read)) break;
        graph.clear();
        const auto count = [&](int a, int32_t edge_label, int b, bool loop) {
            // An end only an edge created has no label for a query to need.
            if (edge_label < 0 || a < 0 || b < 0) return;
            const auto la = static_cast<uint32_t>(a), lb = static_cast<uint32_t>(b);
            // Ordering the ends makes direction irrelevant: node labels 5 and 2 with edge label 0
            // give {2, 0, 5} either way.
            const EdgeTriple triple{std::min(la, lb), static_cast<uint32_t>(edge_label), std::max(la, lb), loop};
            // The offered id is the next position in `triples`; emplace ignores it for a known
            // triple, so ids and positions stay equal.
            const auto found = ids.emplace(triple, static_cast<uint32_t>(counts.triples.size()));
            if (found.second) counts.triples.push_back(triple);
            graph.push_back({found.first->second, 1});
        };
        if (read.has_edge_labels())
            for (uint32_t i = 0; i < read.size(); ++i) {
                count(read.labels[i], read.loop_label[i], read.labels[i], true);
                // Each edge is held from both ends: counted from the lower.
                for (uint32_t at = read.first[i]; at < read.first[i + 1]; ++at)
                    if (read.adjacent[at] > i) count(read.labels[i], read.edge_label[at], read.labels[read.adjacent[at]], false);
            }
        any = any || !graph.empty();
        std::sort(graph.begin(), graph.end(), [](const TripleCount& x, const TripleCount& y) { return x.triple < y.triple; });
        // Sorted ids 0, 0, 2 become entries (0, 2) and (2, 1). Comparing with `graph_first.back()`
        // stops a graph's first entry from merging into the previous graph's last.
        for (const TripleCount& one : graph) {
            if (!counts.entries.empty() && counts.entries.size() > counts.graph_first.back() &&
                counts.entries.back().triple == one.triple)
                ++counts.entries.back().count;
            else
                counts.entries.push_back(one);
        }
        // A graph without labelled edges gets a position too, which keeps positions in step with
        // graph numbers.
        counts.graph_first.push_back(counts.entries.size());
    }
    if (!reader.ended_cleanly() || db.bad()) return TripleCounting::unreadable;
    if (!any) return TripleCounting::no_edge_labels;
    // Needs label ids that run from 0 without gaps, as each id is used as an index.
    counts.node_labels.resize(labels.ids.size());
    for (const auto& [text, id] : labels.ids) counts.node_labels[static_cast<std::size_t>(id)] = text;
    for (std::size_t id = 0; id < edge_ids.size(); ++id) counts.edge_labels.push_back(edge_ids.text(static_cast<int32_t>(id)));
    return TripleCounting::counted;
}

TripleCountJob::TripleCountJob(int db_fd, bool beside) : db_fd_(db_fd) {
    if (!beside) return;
    try {
        // Started in the body, once the members the thread writes are initialised.
        thread_ = std::thread([this] { counting_ = count_edge_triples(db_fd_, counts_); });
        counted_ = true;
    } catch (const std::system_error&) {
        // No thread to be had: counted when taken.
    }
}

TripleCountJob::~TripleCountJob() {
    // Destroying a joinable std::thread would end the program, and the thread still uses this
    // object.
    if (thread_.joinable()) thread_.join();
}

TripleCounting TripleCountJob::take(EdgeTripleCounts& counts) {
    if (thread_.joinable()) thread_.join();
    if (!counted_) counting_ = count_edge_triples(db_fd_, counts_);
    counted_ = true;
    counts = std::move(counts_);
    // A second `take` returns the same outcome with empty counts.
    counts_ = EdgeTripleCounts();
    return counting_;
}

}  // namespace omvik
