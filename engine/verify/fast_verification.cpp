#include "engine/verify/fast_verification.h"

#include "engine/verify/candidate_loop.h"
#include "matchlib_limits.h"

namespace omvik {

Problem matching_limit_exceeded(const CompactGraph& graph) {
    if (graph.size() > matchlib_limits::kMostNodes) return too_many_nodes_to_match(graph.size());
    // Every edge is stored both ways: in- and out-neighbours are the same.
    for (uint32_t i = 0; i < graph.size(); ++i)
        if (graph.degree(i) + graph.looped[i] > matchlib_limits::kMostEdgesOneWay)
            return too_many_edges_to_match(graph.numbers[i]);
    return {};
}

void verify_with_fast_search(FastSearch& search, GraphReader_gff& reader, const int32_t* first, const int32_t* last,
                             CandidateListener& listener, match_visitor visit, void* visit_data) {
    CompactGraph graph;
    auto read = [&](int32_t number) -> CompactGraph* {
        return reader.gotoGraph(number) && reader.readGraph(graph) ? &graph : nullptr;
    };
    each_candidate(first, last, listener, read, [&](CompactGraph& read_graph) {
        // Dense node k is the k-th smallest node number, as in the bridge.
        listener.searching(read_graph.graph_no, nullptr, read_graph.numbers);
        search.run(read_graph, visit, visit_data, &listener_interrupted, &listener);
    });
}

}  // namespace omvik
