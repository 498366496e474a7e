// Any bytes as an edge-triple file. Its reader refuses what is not a whole
// file, and each graph's counts what their blocks' checksums, the graph
// table's order or the triples named do not allow; a filter built from what
// loaded reads every graph. Must not crash, hang or run into undefined
// behaviour; and a file that reads whole reads back as the bytes it was
// written from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/mapped_file.h"
#include "engine/query/edge_triple_filter.h"
#include "engine/query/edge_triples.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = write_input_file(data, size);
    omvik::MappedFile file;
    if (file.open(path, false).outcome != omvik::MappedFile::Outcome::mapped) return 0;
    omvik::EdgeTriples triples;
    if (triples.read(std::move(file)).outcome != omvik::SidecarOutcome::loaded) return 0;
    // A query edge of every edge label between the first two node labels.
    LabelMap labels;
    for (const std::string& text : triples.node_labels()) labels.getLabel(text);
    omvik::EdgeLabelIds edge_ids;
    std::vector<omvik::LabelledEdge> edges;
    for (const std::string& text : triples.edge_labels()) edges.push_back({0, 1, edge_ids.learn(text)});
    const int last = static_cast<int>(labels.ids.size()) - 1;
    const omvik::AcceptableLabels acceptable{{0, {0}}, {1, {last < 1 ? 0 : 1}}};
    const omvik::EdgeTripleNeeds needs(triples, labels, edges, edge_ids, acceptable);
    for (std::size_t graph = 0; graph <= triples.graphs(); ++graph) needs.met_by(graph);
    omvik::EdgeTripleCounts counts;
    if (!triples.read_all(counts)) return 0;
    if (omvik::edge_triples_bytes(counts, triples.database()) != std::string(reinterpret_cast<const char*>(data), size))
        __builtin_trap();
    return 0;
}
