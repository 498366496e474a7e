#pragma once
// What a database holds, as omvik info says it: graphs, nodes (those an edge
// created included), distinct undirected edges (a self-loop once), labels,
// and edge labels.

#include <cstdint>
#include <string>

#include "engine/reader/edge_labels.h"
#include "engine/reader/label_map.h"

namespace omvik {

struct DatabaseContents {
    uint64_t graphs = 0;
    uint64_t nodes = 0;
    uint64_t edges = 0;
    uint64_t labelled_edges = 0;
    EdgeLabelIds edge_labels;  // the distinct ones, of every database added
};

// Reads every graph of `db` by the build's rules, adding what it holds to
// `contents` and its labels to `labels` (so that the labels of several
// databases read with one map are counted once). An empty string, or why
// the database could not be read to its clean end.
std::string add_contents(const std::string& db, DatabaseContents& contents, LabelMap& labels);

// What info adds for edge labels, nothing when no edge has one: as text
// (", 3 labelled edges, 2 edge labels") and as JSON fields
// (",\"labelled_edges\":3,\"edge_labels\":2").
std::string edge_label_text(const DatabaseContents& contents);
std::string edge_label_fields(const DatabaseContents& contents);

}  // namespace omvik
