#pragma once
// Graphs written one after another into a file of the text or the gspan
// format. Edges are written lower end first, in ascending order, which is
// the order the engine's reader keeps them in: a text file written here
// comes back byte for byte through gspan.

#include <cstdint>
#include <string>

#include "engine/io/output_buffer.h"
#include "formats/file_format.h"
#include "formats/graph_record.h"

namespace omvik {

class GraphWriter {
public:
    // Precondition: `format` is text or gspan.
    GraphWriter(GraphFormat format, OutputBuffer& out) : format_(format), out_(out) {}

    // Writes `graph` after those written before; false for a graph without
    // nodes, which neither format can hold (nothing is written).
    bool write(const GraphRecord& graph);
    // Writes what ends the file, once after the last graph.
    void finish();

    uint64_t graphs() const { return graphs_; }

private:
    GraphFormat format_;
    OutputBuffer& out_;
    std::string bytes_;
    GraphRecord sorted_;
    std::vector<std::size_t> order_;  // of labelled edges, by sorted place
    std::vector<std::pair<uint32_t, uint32_t>> edges_;
    uint64_t graphs_ = 0;
};

}  // namespace omvik
