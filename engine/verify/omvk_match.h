#pragma once
// The bridge from the console's graphs to the matching library's: dense node
// numbers, label ids as node attributes, and a comparator on label ids.

#include <map>

#include "argraph.h"
#include "engine/reader/mstl_graph.h"
#include "match.h"

namespace OMVKMatch {

// The numbering of one converted graph: console node number <-> dense node.
struct vnode_map_t {
    std::map<int, node_id> id_to_node;
    std::map<node_id, int> node_to_id;

    // The dense number of console node `id`, handed out on first request.
    node_id get_mapped_id(int id);
};

// A console graph in the library's form. Its node attributes point at the
// label ids inside the console graph, which must outlive it.
class MstlARGraph : public ARGraph<int, void> {
public:
    // Builds the graph from any loader, an ARGEdit included.
    explicit MstlARGraph(GraphFeed* feed) : ARGraph<int, void>(feed) {}
};

// Two nodes are compatible when their label ids are equal.
class VIntegerComparator : public AttrComparator {
public:
    bool compatible(void* attr1, void* attr2) override {
        return *static_cast<int*>(attr1) == *static_cast<int*>(attr2);
    }
};

// Converts `g`, recording the numbering in the empty `map`. The caller owns
// the result.
MstlARGraph* convertGraf(MstlGraph& g, vnode_map_t& map);

// Runs one complete all-matches search of `ag1` (pattern) in `ag2`.
void matchvf_monostate(MstlARGraph* ag1, MstlARGraph* ag2, match_visitor vis, void* usr_data);
// The same, asking `interrupt` now and then whether to give up.
void matchvf_monostate(MstlARGraph* ag1, MstlARGraph* ag2, match_visitor vis, void* usr_data, search_interrupt interrupt,
                       void* interrupt_data);

}  // namespace OMVKMatch
