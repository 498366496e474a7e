#include "engine/paths/graphs_infos.h"

#include "engine/io/output_buffer.h"

void omvik::write_graphs_infos(OutputBuffer& out, const OCPTNGraphsInfos& infos) {
    out.put_u64(infos.size());
    for (std::size_t i = 0; i < infos.size(); ++i) {
        out.put_u32(static_cast<uint32_t>(infos.graph(i)));
        out.put_u64(infos.count(i));
    }
}
