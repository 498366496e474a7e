#include "reader/graph_offsets.h"

#include <memory>

namespace omvik {

std::vector<uint64_t> graph_offsets(std::ifstream& in) {
    std::vector<uint64_t> offsets;
    LabelMap unused;  // skipped graphs look no label up
    GraphReader_gff reader(unused, in);
    // Skipping up to graph g + 1 scans graph g and records its header.
    while (reader.gotoGraph(reader.next_graph + 1)) offsets.push_back(reader.header_offset());
    // The last graph ends the data: the skip past it reports the end, but
    // it was scanned whole.
    if (reader.last_stop() == omvik::ReadStop::clean_end && reader.next_graph == static_cast<int32_t>(offsets.size()) + 1)
        offsets.push_back(reader.header_offset());
    return offsets;
}

std::unique_ptr<GraphReader_gff> reader_at(LabelMap& labels, std::ifstream& in, int32_t graph, uint64_t offset) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    auto reader = std::make_unique<GraphReader_gff>(labels, in);
    reader->next_graph = graph;
    return reader;
}

}  // namespace omvik
