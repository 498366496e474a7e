#pragma once
// The per-graph records of one node-set path-tree node: for each graph that
// holds the node's label path, how often the path was reported and from
// which start nodes.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "consoles/nodesets/sbitset.h"
#include "engine/io/output_buffer.h"

namespace nodesets {

struct OCPTNGraphInfo {
    int32_t count = 0;    // reports of the path in the graph
    sbitset start_nodes;  // bit s: reported in the traversal from node s
};

// Graph number -> record, iterated in ascending graph number like an
// ordered map. Held as one sorted array: the build meets graphs in ascending
// order, so a new record is an append, and a record sits beside its key.
class OCPTNGraphsInfos {
public:
    using Entry = std::pair<int32_t, OCPTNGraphInfo>;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    // The record of `graph_no`, created empty when absent.
    OCPTNGraphInfo& operator[](int32_t graph_no) {
        // A traversal keeps returning to the records of the graph it walks.
        if (!entries_.empty() && entries_.back().first == graph_no) return entries_.back().second;
        return find_or_insert(graph_no);
    }

private:
    OCPTNGraphInfo& find_or_insert(int32_t graph_no);

    std::vector<Entry> entries_;
};

// One graph entry: the count as 4 bytes, then the bitset's serialised form.
void write_graph_info(omvik::OutputBuffer& out, const OCPTNGraphInfo& info);
// The entry count as 8 bytes, then per entry the graph number as 4 bytes and
// the record.
void write_graphs_infos(omvik::OutputBuffer& out, const OCPTNGraphsInfos& infos);

}  // namespace nodesets
