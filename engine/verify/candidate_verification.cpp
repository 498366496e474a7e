/*
 * Checks graphs against the matching library's limits, converts them to its form and searches the
 * candidates one by one. each_candidate drives the work through two callbacks: one reads a graph,
 * the other converts it, announces it to the listener and runs the matcher.
 */
#include "engine/verify/candidate_verification.h"

#include <memory>

#include "engine/verify/candidate_loop.h"
#include "matchlib_limits.h"

namespace omvik {

// A count equal to its limit still passes, and outgoing and incoming neighbours are held to the
// limit separately.
Problem matching_limit_exceeded(const MstlGraph& graph) {
    if (graph.nodes.size() > matchlib_limits::kMostNodes) return too_many_nodes_to_match(graph.nodes.size());
    for (const auto& [number, node] : graph.nodes)
        if (node.out_neigh.size() > matchlib_limits::kMostEdgesOneWay || node.in_neigh.size() > matchlib_limits::kMostEdgesOneWay)
            return too_many_edges_to_match(number);
    return {};
}

std::unique_ptr<OMVKMatch::MstlARGraph> searchable_query(MstlGraph& query_graph) {
    OMVKMatch::vnode_map_t map;
    std::unique_ptr<OMVKMatch::MstlARGraph> query(OMVKMatch::convertGraf(query_graph, map));
    query->SetNodeComparator(new OMVKMatch::VIntegerComparator);
    return query;
}

void verify_with_vf2(OMVKMatch::MstlARGraph& query, GraphReader& reader, const CandidateSet& candidates,
                     CandidateListener& listener, match_visitor visit, void* visit_data) {
    const std::vector<int32_t> ascending(candidates.begin(), candidates.end());
    std::vector<int> node_numbers;
    // Declared outside the reading callback so that the graph outlives it: the search still uses
    // it, and the next read replaces it.
    std::unique_ptr<MstlGraph> candidate;
    auto read = [&](int32_t number) -> MstlGraph* {
        if (!reader.gotoGraph(number)) return nullptr;
        candidate = std::make_unique<MstlGraph>(number);
        return reader.readGraph(candidate.get()) ? candidate.get() : nullptr;
    };
    each_candidate(ascending.data(), ascending.data() + ascending.size(), listener, read, [&](MstlGraph& graph) {
        OMVKMatch::vnode_map_t map;
        std::unique_ptr<OMVKMatch::MstlARGraph> target(OMVKMatch::convertGraf(graph, map));
        node_numbers.clear();
        // Relies on the map walking its dense numbers upwards from 0: 0 to 4 and 1 to 9 give {4,
        // 9}.
        for (const auto& [dense, number] : map.node_to_id) node_numbers.push_back(number);
        listener.searching(graph.graph_no, &map, node_numbers);
        // An interrupt or a true from `visit` ends this search only; go_on() decides about the
        // next candidate.
        OMVKMatch::matchvf_monostate(&query, target.get(), visit, visit_data, &listener_interrupted, &listener);
    });
}

}  // namespace omvik
