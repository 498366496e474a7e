/*
 * Builds the text of one graph by appending to the caller's string, so that repeated calls lay
 * graphs one after another.
 */
#include "formats/text_database_writer.h"

#include "formats/decimal_text.h"
#include "engine/reader/edge_labels.h"

namespace omvik {

bool append_text_graph(std::string& out, const GraphRecord& graph) {
    if (graph.labels.empty()) return false;
    out += '#';
    out += graph.name;
    out += '\n';
    append_decimal(out, graph.labels.size());
    out += '\n';
    for (std::size_t i = 0; i < graph.labels.size(); ++i) {
        if (i > 0) out += ' ';
        out += graph.labels[i];
    }
    out += '\n';
    append_decimal(out, graph.edges.size());
    out += '\n';
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
        append_decimal(out, graph.edges[i].first);
        out += ' ';
        append_decimal(out, graph.edges[i].second);
        // Labels run parallel to edges: the list is either empty or has an entry for every edge,
        // and an edge with an empty label gets no separator.
        if (!graph.edge_labels.empty() && !graph.edge_labels[i].empty()) {
            out += kEdgeLabelSeparator;
            out += graph.edge_labels[i];
        }
        out += '\n';
    }
    return true;
}

}  // namespace omvik
