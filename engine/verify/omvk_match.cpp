#include "engine/verify/omvk_match.h"

#include <cstddef>

#include "engine/reader/dense_graph.h"
#include "vf2_mono_state.h"

namespace OMVKMatch {

node_id vnode_map_t::get_mapped_id(int id) {
    auto found = id_to_node.find(id);
    if (found != id_to_node.end()) return found->second;
    node_id dense = static_cast<node_id>(id_to_node.size());
    id_to_node.emplace(id, dense);
    node_to_id.emplace(dense, id);
    return dense;
}

namespace {

// Serves a console graph to the graph constructor from its dense view: node
// k is the k-th smallest node number, and its out-list is the view's
// ascending run of out-neighbours, the same nodes, attributes and edges an
// editor filled from the graph would deliver.
class ConsoleGraphFeed final : public GraphFeed {
public:
    explicit ConsoleGraphFeed(const omvik::DenseGraph& graph) : graph_(graph) {}

    int NodeCount() override { return static_cast<int>(graph_.size()); }
    void* GetNodeAttr(node_id node) override { return &graph_.node(node).label; }
    int OutEdgeCount(node_id node) override { return static_cast<int>(graph_.out_neighbours(node).size()); }
    node_id GetOutEdge(node_id node, int i, void** pattr) override {
        *pattr = nullptr;
        return static_cast<node_id>(graph_.out_neighbours(node)[static_cast<std::size_t>(i)]);
    }

private:
    const omvik::DenseGraph& graph_;
};

}  // namespace

MstlARGraph* convertGraf(MstlGraph& g, vnode_map_t& map) {
    // Handed out in ascending number, the map's dense numbers are the view's indices.
    for (auto& entry : g.nodes) map.get_mapped_id(entry.first);
    // The view only feeds the constructor, which copies it; one per thread,
    // reused, spares a verification its allocations for every candidate.
    thread_local omvik::DenseGraph dense;
    dense.assign(g, omvik::DenseGraph::Parts::out_only);
    ConsoleGraphFeed feed(dense);
    return new MstlARGraph(&feed);
}

void matchvf_monostate(MstlARGraph* ag1, MstlARGraph* ag2, match_visitor vis, void* usr_data) {
    VF2MonoState root(ag1, ag2, false);
    match(&root, vis, usr_data);
}

void matchvf_monostate(MstlARGraph* ag1, MstlARGraph* ag2, match_visitor vis, void* usr_data, search_interrupt interrupt,
                       void* interrupt_data) {
    VF2MonoState root(ag1, ag2, false);
    match(&root, vis, usr_data, interrupt, interrupt_data);
}

}  // namespace OMVKMatch
