#pragma once
// The query graphs of a command: every graph of every query file, in the
// order given, all read before any is answered.

#include <memory>
#include <string>
#include <vector>

#include "engine/reader/edge_labels.h"
#include "engine/reader/label_map.h"
#include "engine/reader/mstl_graph.h"
#include "omvik/output/reporter.h"
#include "omvik/query/label_patterns.h"

namespace omvik {

struct QueryGraph {
    std::unique_ptr<MstlGraph> graph;
    std::string name;  // its header without the '#'
    std::string file;  // as given; "-" for standard input
    std::vector<LabelledEdge> edge_labels;
    // The ids of those labels, one dictionary for every query of a command.
    std::shared_ptr<EdgeLabelIds> edge_label_ids;
    // Its nodes that accept more than their own label, by node number.
    std::vector<NodeLabelPattern> label_patterns;
};

// Whether any of `queries` has a labelled edge.
bool any_edge_labels(const std::vector<QueryGraph>& queries);
// Whether any of `queries` has a node that accepts more than its label.
bool any_label_patterns(const std::vector<QueryGraph>& queries);

// Reads every graph of `files` ("-" reads standard input) with `labels`,
// appending them to `queries`. A file that cannot be opened or read to its
// clean end, or holds no graph, is said through `report` and makes the
// result false; an edge naming an undeclared node is a warning, or with
// `strict` a failure. Standard input is kept in a temporary file
// (scratch_file.h) up to 256 MiB; more is no query file, and fails.
bool read_query_files(const std::vector<std::string>& files, LabelMap& labels, bool strict, const Reporter& report,
                      std::vector<QueryGraph>& queries);

// The same for `text`, the bytes of a query file in the text format, named
// `shown` in messages and in the queries it gives (a file converted from
// another format, or "--smiles").
bool read_query_text(const std::string& text, const std::string& shown, LabelMap& labels, bool strict,
                     const Reporter& report, std::vector<QueryGraph>& queries);

}  // namespace omvik
