#include "omvk_match.h"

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

MstlARGraph* convertGraf(MstlGraph& g, vnode_map_t& map) {
    ARGEdit edit;
    for (auto& [number, node] : g.nodes) {
        edit.InsertNode(&node.label);
        map.get_mapped_id(number);
    }
    // The k-th smallest number got dense number k. Every neighbour is a
    // node, so its dense number is its rank among the numbers: the number
    // itself when they are 0..n-1, as in every graph of a database text.
    const int count = static_cast<int>(g.nodes.size());
    const bool dense_numbers = count == 0 || (g.nodes.begin()->first == 0 && g.nodes.rbegin()->first == count - 1);
    auto dense = [&](int number) { return dense_numbers ? static_cast<node_id>(number) : map.id_to_node.at(number); };
    for (auto& [number, node] : g.nodes) {
        node_id from = dense(number);
        for (int to : node.out_neigh) edit.InsertEdge(from, dense(to), nullptr);
    }
    return new MstlARGraph(&edit);
}

void matchvf_monostate(MstlARGraph* ag1, MstlARGraph* ag2, match_visitor vis, void* usr_data) {
    VF2MonoState root(ag1, ag2, false);
    match(&root, vis, usr_data);
}

}  // namespace OMVKMatch
