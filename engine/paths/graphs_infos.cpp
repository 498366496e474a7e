/*
 * Writes one node's counts, the number of entries first because the loader loops on it.
 */
#include "engine/paths/graphs_infos.h"

#include "engine/indexing/node_record.h"
#include "engine/io/output_buffer.h"

void omvik::write_graphs_infos(OutputBuffer& out, const OCPTNGraphsInfos& infos) {
    put_entry_count(out, infos.size());
    for (std::size_t i = 0; i < infos.size(); ++i) put_graph_entry(out, infos.graph(i), infos.count(i));
}
