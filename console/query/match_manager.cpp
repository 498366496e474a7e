/*
 * Matches one query graph against candidate database graphs and writes a text line for each match
 * found. The constructor converts the query once; run reads, measures and converts each candidate
 * in turn and hands both graphs to the matcher, which calls my_visitor. The two share
 * visitor_data, which must describe the current graph before matching starts.
 */
#include "query/match_manager.h"

#include <charconv>
#include <memory>

#include "cli/diagnostics.h"

namespace {
constexpr std::size_t kMostNodes = 65535;       // every index below NULL_NODE
constexpr std::size_t kMostEdgesOneWay = 32767;  // degrees are signed 16-bit

void append_number(std::string& line, int value) {
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(digits, end);
}
}  // namespace

// Query nodes are written by dense index, database nodes by their own numbers. In graph 7 with
// node_numbers 10, 20, 30, the pairs 0-2 and 1-0 give "7", a tab, then "0:30 1:10".
bool my_visitor(int n, node_id* c1, node_id* c2, void* usr_data) {
    auto* data = static_cast<my_visitor_data_t*>(usr_data);
    std::string& line = data->line;
    line.clear();
    append_number(line, data->graph_id);
    line += '\t';
    for (int i = 0; i < n; ++i) {
        if (i > 0) line += ' ';
        append_number(line, c1[i]);
        line += ':';
        append_number(line, data->node_numbers[c2[i]]);
    }
    line += '\n';
    data->out->write(line.data(), static_cast<std::streamsize>(line.size()));
    // True ends the search, so a failed output stream stops it at once; run then sees the same
    // stream and returns.
    return !*data->out;
}

std::string matching_limit_exceeded(const MstlGraph& graph) {
    // An empty result means the graph fits: 65535 nodes pass, 65536 do not.
    if (graph.nodes.size() > kMostNodes)
        return "it has " + std::to_string(graph.nodes.size()) + " nodes, more than the 65535 the matching library holds";
    for (const auto& [number, node] : graph.nodes)
        if (node.out_neigh.size() > kMostEdgesOneWay || node.in_neigh.size() > kMostEdgesOneWay)
            return "node " + std::to_string(number) +
                   " has more than the 32767 edges in one direction the matching library holds";
    return {};
}

MatchManager::MatchManager(MstlGraph& query_graph, GraphReader& database_reader, std::ostream& out)
    : reader(&database_reader) {
    OMVKMatch::vnode_map_t query_map;
    query = OMVKMatch::convertGraf(query_graph, query_map);
    query->SetNodeComparator(new OMVKMatch::VIntegerComparator);
    visitor_data = new my_visitor_data_t(out);
}

MatchManager::~MatchManager() {
    delete query;
    delete visitor_data;
}

void MatchManager::run(CandidateSet candidates) {
    for (int32_t g : candidates) {
        if (!*visitor_data->out) return;
        if (!reader->gotoGraph(g)) continue;
        auto graph = std::make_unique<MstlGraph>(g);
        if (!reader->readGraph(graph.get())) continue;
        std::string too_large = matching_limit_exceeded(*graph);
        if (!too_large.empty()) {
            report_problem("Skipping database graph " + std::to_string(g) + ": " + too_large);
            continue;
        }
        OMVKMatch::vnode_map_t map;
        std::unique_ptr<OMVKMatch::MstlARGraph> target(OMVKMatch::convertGraf(*graph, map));
        // The map lives for this round only, so the pointer must be set anew for each graph.
        visitor_data->vmap = &map;
        visitor_data->graph_id = graph->graph_no;
        visitor_data->node_numbers.clear();
        // Position k must hold the number of dense node k, so this relies on node_to_id being
        // walked in ascending order of its keys.
        for (const auto& [dense, number] : map.node_to_id) visitor_data->node_numbers.push_back(number);
        OMVKMatch::matchvf_monostate(query, target.get(), my_visitor, visitor_data);
    }
}
