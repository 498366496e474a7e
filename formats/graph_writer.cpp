/*
 * Turns each graph into the chosen format through a scratch graph and a byte string that are
 * reused from call to call, then hands the bytes to the output buffer.
 */
#include "formats/graph_writer.h"

#include <algorithm>

#include "formats/gspan_writer.h"
#include "formats/text_database_writer.h"

namespace omvik {

bool GraphWriter::write(const GraphRecord& graph) {
    sorted_.name = graph.name;
    sorted_.labels = graph.labels;
    sorted_.edges.clear();
    // An edge (5, 2) becomes (2, 5), so sorting the pairs orders them by lower end, then by upper
    // end.
    for (auto [u, v] : graph.edges) sorted_.edges.emplace_back(std::min(u, v), std::max(u, v));
    std::sort(sorted_.edges.begin(), sorted_.edges.end());
    bytes_.clear();
    // graphs_ still counts only the graphs before this one, so a nameless first graph gets the
    // gspan id 0.
    const bool written = format_ == GraphFormat::gspan ? append_gspan_graph(bytes_, sorted_, graphs_)
                                                       : append_text_graph(bytes_, sorted_);
    if (!written) return false;
    out_.put(bytes_.data(), bytes_.size());
    ++graphs_;
    return true;
}

void GraphWriter::finish() {
    if (format_ != GraphFormat::gspan) return;
    bytes_.clear();
    append_gspan_end(bytes_);
    out_.put(bytes_.data(), bytes_.size());
}

}  // namespace omvik
