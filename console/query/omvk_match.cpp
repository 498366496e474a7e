#include "query/omvk_match.h"

#include <vector>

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

// Serves a console graph to the graph constructor as it stands, node k
// being the k-th smallest node number: the same nodes, attributes and
// ascending out-lists an editor filled from it would deliver, without
// copying them into the editor's records first. The constructor reads each
// node's edges in order, so a cursor makes every read constant time.
class ConsoleGraphFeed final : public GraphFeed {
public:
    ConsoleGraphFeed(MstlGraph& graph, const vnode_map_t& map) : map_(map), dense_numbers_(graph.numbered_densely()) {
        nodes_.reserve(graph.nodes.size());
        for (auto& entry : graph.nodes) nodes_.push_back(&entry.second);
    }

    int NodeCount() override { return static_cast<int>(nodes_.size()); }
    void* GetNodeAttr(node_id node) override { return &nodes_[node]->label; }
    int OutEdgeCount(node_id node) override { return static_cast<int>(nodes_[node]->out_neigh.size()); }
    node_id GetOutEdge(node_id node, int i, void** pattr) override {
        if (node != cursor_node_ || i != cursor_index_) {
            cursor_node_ = node;
            cursor_index_ = 0;
            cursor_ = nodes_[node]->out_neigh.begin();
            for (; cursor_index_ < i; ++cursor_index_) ++cursor_;
        }
        *pattr = nullptr;
        const int neighbour = *cursor_;
        ++cursor_;
        ++cursor_index_;
        // Every neighbour is a node: its dense number is its rank among the
        // numbers, which is the number itself when they are 0..n-1.
        return dense_numbers_ ? static_cast<node_id>(neighbour) : map_.id_to_node.at(neighbour);
    }

private:
    const vnode_map_t& map_;
    std::vector<MstlGNode*> nodes_;
    bool dense_numbers_;
    node_id cursor_node_ = NULL_NODE;
    int cursor_index_ = 0;
    MstlGNode::NeighbourSet::const_iterator cursor_;
};

}  // namespace

MstlARGraph* convertGraf(MstlGraph& g, vnode_map_t& map) {
    for (auto& entry : g.nodes) map.get_mapped_id(entry.first);
    ConsoleGraphFeed feed(g, map);
    return new MstlARGraph(&feed);
}

void matchvf_monostate(MstlARGraph* ag1, MstlARGraph* ag2, match_visitor vis, void* usr_data) {
    VF2MonoState root(ag1, ag2, false);
    match(&root, vis, usr_data);
}

}  // namespace OMVKMatch
