#pragma once
// The bytes of an index node record: label, child count, entry count, then
// each entry (graph number, occurrences), in the widths of index_format.h.
// The serial writer and the merged build both encode records here.

#include <cstdint>

#include "engine/indexing/index_format.h"
#include "engine/io/output_buffer.h"

namespace omvik {

// Label and child count: what comes before a record's per-graph entries.
inline void put_node_head(OutputBuffer& out, int32_t label, uint64_t children) {
    unsigned char head[index_format::kEntryCountOffset];
    index_format::encode_le(head, static_cast<uint32_t>(label), index_format::kIdWidth);
    index_format::encode_le(head + index_format::kChildCountOffset, children, index_format::kCountWidth);
    out.put(head, sizeof head);
}

inline void put_entry_count(OutputBuffer& out, uint64_t entries) {
    unsigned char count[index_format::kCountWidth];
    index_format::encode_le(count, entries, index_format::kCountWidth);
    out.put(count, sizeof count);
}

// One entry into `at`, which holds kGraphEntry bytes.
inline void encode_graph_entry(unsigned char* at, int32_t graph, uint64_t occurrences) {
    index_format::encode_le(at, static_cast<uint32_t>(graph), index_format::kIdWidth);
    index_format::encode_le(at + index_format::kIdWidth, occurrences, index_format::kOccurrenceWidth);
}

inline void put_graph_entry(OutputBuffer& out, int32_t graph, uint64_t occurrences) {
    unsigned char entry[index_format::kGraphEntry];
    encode_graph_entry(entry, graph, occurrences);
    out.put(entry, sizeof entry);
}

}  // namespace omvik
