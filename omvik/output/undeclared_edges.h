#pragma once
// Edges that name a node outside their graph's node list: the reader makes
// a node for them, but they are most often a mistake in the file. One
// warning per file says how many and where the first is; --strict refuses.

#include <cstdint>
#include <string>

#include "engine/reader/graph_reader.h"
#include "omvik/output/reporter.h"

namespace omvik {

class UndeclaredEdges {
public:
    // Call after `reader` has read graph `graph`.
    void after_graph(const GraphReader_gff& reader, int32_t graph) {
        if (first_graph_ < 0 && reader.undeclared_edges() > 0) first_graph_ = graph;
        count_ = reader.undeclared_edges();
    }
    // Adds the edges a reader of the graphs after these ones counted.
    void add_later(const UndeclaredEdges& later) {
        if (first_graph_ < 0) first_graph_ = later.first_graph_;
        count_ += later.count_;
    }
    // Says the warning, or with `strict` the error ending in `consequence`;
    // false when strict refuses the file.
    bool check(const std::string& file, bool strict, const Reporter& report, const std::string& consequence) const;

private:
    int32_t first_graph_ = -1;
    uint64_t count_ = 0;
};

}  // namespace omvik
