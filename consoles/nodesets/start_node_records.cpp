/*
 * Keeps a path's records in ascending graph number, one per graph, and serialises them in that
 * order behind their count.
 */
#include "consoles/nodesets/start_node_records.h"

#include <algorithm>

namespace nodesets {

OCPTNGraphInfo& OCPTNGraphsInfos::find_or_insert(int32_t graph_no) {
    // Graphs arriving in rising order are appended without a search. Past this line the last key
    // is at least graph_no, so lower_bound finds an entry and `at` can be dereferenced.
    if (entries_.empty() || entries_.back().first < graph_no) return entries_.emplace_back(graph_no, OCPTNGraphInfo{}).second;
    auto at = std::lower_bound(entries_.begin(), entries_.end(), graph_no,
                               [](const Entry& entry, int32_t key) { return entry.first < key; });
    // With keys 2, 5 and 9, asking for 7 stops at 9 and inserts before it; asking for 5 returns
    // the existing record.
    if (at->first != graph_no) at = entries_.emplace(at, graph_no, OCPTNGraphInfo{});
    return at->second;
}

void write_graph_info(omvik::OutputBuffer& out, const OCPTNGraphInfo& info) {
    out.put_u32(static_cast<uint32_t>(info.count));
    write_sbitset(out, info.start_nodes);
}

void write_graphs_infos(omvik::OutputBuffer& out, const OCPTNGraphsInfos& infos) {
    out.put_u64(infos.size());
    for (const auto& [graph_no, info] : infos) {
        // A record with 10 start-node bits takes 4 + 4 + 8 + 2 = 18 bytes.
        out.put_u32(static_cast<uint32_t>(graph_no));
        write_graph_info(out, info);
    }
}

}  // namespace nodesets
