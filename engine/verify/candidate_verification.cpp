#include "engine/verify/candidate_verification.h"

#include <memory>

#include "matchlib_limits.h"

namespace omvik {

namespace {

bool ask_interrupted(void* listener) { return static_cast<CandidateListener*>(listener)->interrupted(); }

const MstlGraph& as_read(const MstlGraph* graph) { return *graph; }
const CompactGraph& as_read(const CompactGraph& graph) { return graph; }

// Reads each candidate that can be reached and read into a `Graph` made by
// `make`, tells the listener of those too large to search, and hands the
// others to `search`.
template <class Reader, class Make, class Search>
void each_candidate(Reader& reader, const int32_t* first, const int32_t* last, CandidateListener& listener, Make make,
                    Search search) {
    for (; first != last; ++first) {
        const int32_t g = *first;
        if (!listener.go_on()) return;
        if (!reader.gotoGraph(g)) {
            if (!listener.unreadable(g)) return;
            continue;
        }
        decltype(auto) graph = make(g);
        if (!reader.readGraph(graph)) {
            if (!listener.unreadable(g)) return;
            continue;
        }
        Problem too_large = matching_limit_exceeded(as_read(graph));
        if (too_large) {
            listener.skipped(g, too_large.text());
            continue;
        }
        search(graph);
    }
}

// Too many neighbours in one direction, counting a loop as the library does.
Problem too_many_edges(int number) {
    return {"node " + std::to_string(number) + " has more than the " + std::to_string(matchlib_limits::kMostEdgesOneWay) +
                " edges in one direction the matching library holds",
            {}};
}

Problem too_many_nodes(std::size_t nodes) {
    return {"it has " + std::to_string(nodes) + " nodes, more than the " + std::to_string(matchlib_limits::kMostNodes) +
                " the matching library holds",
            {}};
}

}  // namespace

Problem matching_limit_exceeded(const MstlGraph& graph) {
    if (graph.nodes.size() > matchlib_limits::kMostNodes) return too_many_nodes(graph.nodes.size());
    for (const auto& [number, node] : graph.nodes)
        if (node.out_neigh.size() > matchlib_limits::kMostEdgesOneWay || node.in_neigh.size() > matchlib_limits::kMostEdgesOneWay)
            return too_many_edges(number);
    return {};
}

Problem matching_limit_exceeded(const CompactGraph& graph) {
    if (graph.size() > matchlib_limits::kMostNodes) return too_many_nodes(graph.size());
    // Every edge is stored both ways: in- and out-neighbours are the same.
    for (uint32_t i = 0; i < graph.size(); ++i)
        if (graph.degree(i) + graph.looped[i] > matchlib_limits::kMostEdgesOneWay) return too_many_edges(graph.numbers[i]);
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
    std::vector<int32_t> ascending(candidates.begin(), candidates.end());
    verify_candidates(query, reader, ascending.data(), ascending.data() + ascending.size(), listener, visit, visit_data);
}

void verify_candidates(OMVKMatch::MstlARGraph& query, GraphReader& reader, const int32_t* first, const int32_t* last,
                       CandidateListener& listener, match_visitor visit, void* visit_data) {
    std::vector<int> node_numbers;
    std::unique_ptr<MstlGraph> candidate;
    auto make = [&](int32_t number) -> MstlGraph* {
        candidate = std::make_unique<MstlGraph>(number);
        return candidate.get();
    };
    each_candidate(reader, first, last, listener, make, [&](MstlGraph* read) {
        MstlGraph& graph = *read;
        OMVKMatch::vnode_map_t map;
        std::unique_ptr<OMVKMatch::MstlARGraph> target(OMVKMatch::convertGraf(graph, map));
        node_numbers.clear();
        for (const auto& [dense, number] : map.node_to_id) node_numbers.push_back(number);
        listener.searching(graph.graph_no, &map, node_numbers);
        OMVKMatch::matchvf_monostate(&query, target.get(), visit, visit_data, &ask_interrupted, &listener);
    });
}

void verify_candidates(FastSearch& search, GraphReader_gff& reader, const int32_t* first, const int32_t* last,
                       CandidateListener& listener, match_visitor visit, void* visit_data) {
    CompactGraph graph;
    auto make = [&](int32_t) -> CompactGraph& { return graph; };
    each_candidate(reader, first, last, listener, make, [&](CompactGraph& read) {
        // Dense node k is the k-th smallest node number, as in the bridge.
        listener.searching(read.graph_no, nullptr, read.numbers);
        search.run(read, visit, visit_data, &ask_interrupted, &listener);
    });
}

}  // namespace omvik
