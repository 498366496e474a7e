#include "engine/reader/graph_offsets.h"

#include <memory>

namespace omvik {

void scan_graph_offsets(std::istream& in, const std::function<void(uint64_t)>& found) {
    LabelMap unused;  // skipped graphs look no label up
    GraphReader_gff reader(unused, in);
    int32_t graphs = 0;
    // Skipping up to graph g + 1 scans graph g and records its header.
    for (; reader.gotoGraph(reader.next_graph + 1); ++graphs) found(reader.header_offset());
    // The last graph ends the data: the skip past it reports the end, but
    // it was scanned whole.
    if (reader.last_stop() == omvik::ReadStop::clean_end && reader.next_graph == graphs + 1) found(reader.header_offset());
}

std::vector<uint64_t> graph_offsets(std::istream& in) {
    std::vector<uint64_t> offsets;
    scan_graph_offsets(in, [&](uint64_t offset) { offsets.push_back(offset); });
    return offsets;
}

std::unique_ptr<GraphReader_gff> reader_at(LabelMap& labels, std::istream& in, int32_t graph, uint64_t offset) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    auto reader = std::make_unique<GraphReader_gff>(labels, in);
    reader->next_graph = graph;
    return reader;
}

}  // namespace omvik
