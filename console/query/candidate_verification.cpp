#include "query/candidate_verification.h"

#include <memory>

#include "matchlib_limits.h"

namespace omvik {

std::string matching_limit_exceeded(const MstlGraph& graph) {
    if (graph.nodes.size() > matchlib_limits::kMostNodes)
        return "it has " + std::to_string(graph.nodes.size()) + " nodes, more than the " +
               std::to_string(matchlib_limits::kMostNodes) + " the matching library holds";
    for (const auto& [number, node] : graph.nodes)
        if (node.out_neigh.size() > matchlib_limits::kMostEdgesOneWay || node.in_neigh.size() > matchlib_limits::kMostEdgesOneWay)
            return "node " + std::to_string(number) + " has more than the " + std::to_string(matchlib_limits::kMostEdgesOneWay) +
                   " edges in one direction the matching library holds";
    return {};
}

std::unique_ptr<OMVKMatch::MstlARGraph> searchable_query(MstlGraph& query_graph) {
    OMVKMatch::vnode_map_t map;
    std::unique_ptr<OMVKMatch::MstlARGraph> query(OMVKMatch::convertGraf(query_graph, map));
    query->SetNodeComparator(new OMVKMatch::VIntegerComparator);
    return query;
}

void verify_candidates(OMVKMatch::MstlARGraph& query, GraphReader& reader, const CandidateSet& candidates,
                       CandidateListener& listener, match_visitor visit, void* visit_data) {
    std::vector<int> node_numbers;
    for (int32_t g : candidates) {
        if (!listener.go_on()) return;
        if (!reader.gotoGraph(g)) continue;
        auto graph = std::make_unique<MstlGraph>(g);
        if (!reader.readGraph(graph.get())) continue;
        std::string too_large = matching_limit_exceeded(*graph);
        if (!too_large.empty()) {
            listener.skipped(g, too_large);
            continue;
        }
        OMVKMatch::vnode_map_t map;
        std::unique_ptr<OMVKMatch::MstlARGraph> target(OMVKMatch::convertGraf(*graph, map));
        node_numbers.clear();
        for (const auto& [dense, number] : map.node_to_id) node_numbers.push_back(number);
        listener.searching(*graph, map, node_numbers);
        OMVKMatch::matchvf_monostate(&query, target.get(), visit, visit_data);
    }
}

}  // namespace omvik
