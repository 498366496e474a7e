/*
 * Verifies candidate graphs one at a time: each is read, measured against the matching library's
 * limits and searched for the query. One shared loop does the reading, and the overloads differ
 * only in the search they plug in, the library's matcher or `FastSearch`. The listener steers the
 * run: it can end it between graphs or interrupt a search, and it hears of each graph before its
 * matches are visited.
 */
#include "query/candidate_verification.h"

#include <memory>

#include "matchlib_limits.h"

namespace omvik {

namespace {

// A plain function, because the searches take a function pointer and a `void*`. That pointer has
// to be a `CandidateListener*`, as the cast back assumes exactly this type.
bool ask_interrupted(void* listener) { return static_cast<CandidateListener*>(listener)->interrupted(); }

// Reads each candidate that can be reached and read, tells the listener of
// those too large to search, and hands the others to `search`.
template <class Search>
void each_candidate(GraphReader& reader, const int32_t* first, const int32_t* last, CandidateListener& listener,
                    Search search) {
    for (; first != last; ++first) {
        const int32_t g = *first;
        // Asked before the graph is read, so a stop costs no further reading.
        if (!listener.go_on()) return;
        // A graph that cannot be reached or read is passed over without telling the listener.
        if (!reader.gotoGraph(g)) continue;
        // The graph lives for one round only, so the listener may not keep references to it.
        auto graph = std::make_unique<MstlGraph>(g);
        if (!reader.readGraph(graph.get())) continue;
        Problem too_large = matching_limit_exceeded(*graph);
        if (too_large) {
            listener.skipped(g, too_large.text());
            continue;
        }
        search(*graph);
    }
}

}  // namespace

Problem matching_limit_exceeded(const MstlGraph& graph) {
    // Exactly `kMostNodes` nodes are still accepted.
    if (graph.nodes.size() > matchlib_limits::kMostNodes)
        return {"it has " + std::to_string(graph.nodes.size()) + " nodes, more than the " +
                    std::to_string(matchlib_limits::kMostNodes) + " the matching library holds",
                {}};
    // The two directions are measured separately, so a node may reach the limit in both.
    for (const auto& [number, node] : graph.nodes)
        if (node.out_neigh.size() > matchlib_limits::kMostEdgesOneWay || node.in_neigh.size() > matchlib_limits::kMostEdgesOneWay)
            return {"node " + std::to_string(number) + " has more than the " +
                        std::to_string(matchlib_limits::kMostEdgesOneWay) + " edges in one direction the matching library holds",
                    {}};
    return {};
}

// The result points at the labels inside `query_graph`, which therefore has to outlive it. The
// limits are not checked here.
std::unique_ptr<OMVKMatch::MstlARGraph> searchable_query(MstlGraph& query_graph) {
    OMVKMatch::vnode_map_t map;
    std::unique_ptr<OMVKMatch::MstlARGraph> query(OMVKMatch::convertGraf(query_graph, map));
    query->SetNodeComparator(new OMVKMatch::VIntegerComparator);
    return query;
}

void verify_candidates(OMVKMatch::MstlARGraph& query, GraphReader& reader, const CandidateSet& candidates,
                       CandidateListener& listener, match_visitor visit, void* visit_data) {
    // The other overload needs a contiguous range. An empty set gives two equal pointers and no
    // round of the loop.
    std::vector<int32_t> ascending(candidates.begin(), candidates.end());
    verify_candidates(query, reader, ascending.data(), ascending.data() + ascending.size(), listener, visit, visit_data);
}

void verify_candidates(OMVKMatch::MstlARGraph& query, GraphReader& reader, const int32_t* first, const int32_t* last,
                       CandidateListener& listener, match_visitor visit, void* visit_data) {
    std::vector<int> node_numbers;
    each_candidate(reader, first, last, listener, [&](MstlGraph& graph) {
        OMVKMatch::vnode_map_t map;
        std::unique_ptr<OMVKMatch::MstlARGraph> target(OMVKMatch::convertGraf(graph, map));
        node_numbers.clear();
        // Entry k has to be the number of dense node k, so that a match's dense ids can be
        // translated: for nodes 3 and 7, dense 1 stands for 7.
        for (const auto& [dense, number] : map.node_to_id) node_numbers.push_back(number);
        listener.searching(graph, &map, node_numbers);
        OMVKMatch::matchvf_monostate(&query, target.get(), visit, visit_data, &ask_interrupted, &listener);
    });
}

void verify_candidates(FastSearch& search, GraphReader& reader, const int32_t* first, const int32_t* last,
                       CandidateListener& listener, match_visitor visit, void* visit_data) {
    std::vector<int> node_numbers;
    each_candidate(reader, first, last, listener, [&](MstlGraph& graph) {
        // Dense node k is the k-th smallest node number, as in the bridge.
        node_numbers.clear();
        for (const auto& entry : graph.nodes) node_numbers.push_back(entry.first);
        // There is no map in this variant, so the listener has to translate through
        // `node_numbers`, which the next candidate overwrites.
        listener.searching(graph, nullptr, node_numbers);
        search.run(graph, visit, visit_data, &ask_interrupted, &listener);
    });
}

}  // namespace omvik
