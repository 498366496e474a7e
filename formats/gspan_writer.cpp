/*
 * Appends graphs as gspan text to a string the caller owns and clears. Nodes are numbered by their
 * place in labels, which is the numbering GspanReader demands; edges keep the order they are given
 * in, with only the ends of each put lower first.
 */
#include "formats/gspan_writer.h"

#include <algorithm>

#include "formats/decimal_text.h"

namespace omvik {

bool append_gspan_graph(std::string& out, const GraphRecord& graph, uint64_t position) {
    if (graph.labels.empty()) return false;
    out += "t # ";
    // A nameless graph at position 4 becomes "t # 4", the name GspanReader would give a fifth
    // record without an id.
    if (graph.name.empty())
        append_decimal(out, position);
    else
        out += graph.name;
    out += '\n';
    for (std::size_t i = 0; i < graph.labels.size(); ++i) {
        out += "v ";
        append_decimal(out, i);
        out += ' ';
        out += graph.labels[i];
        out += '\n';
    }
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
        const auto [u, v] = graph.edges[i];
        out += "e ";
        append_decimal(out, std::min(u, v));
        out += ' ';
        append_decimal(out, std::max(u, v));
        // An unlabelled edge has no label field: a written 0 would read back
        // as the label 0.
        if (!graph.edge_labels.empty() && !graph.edge_labels[i].empty()) {
            out += ' ';
            out += graph.edge_labels[i];
        }
        out += '\n';
    }
    return true;
}

void append_gspan_end(std::string& out) { out += "t # -1\n"; }

}  // namespace omvik
