#pragma once
// Where each graph of a database text begins, so that a reader can start at
// any graph instead of scanning every graph before it.

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "engine/reader/graph_reader.h"

namespace omvik {

// The byte offset of every graph's header token, found by a forward scan of
// the reader, never by a search for '#' (a label may begin with one): the
// graphs the reader delivers, up to where it stops. Leaves `in` at its end.
std::vector<uint64_t> graph_offsets(std::istream& in);
// The same handed to `found` one by one, in order, as the scan passes them.
void scan_graph_offsets(std::istream& in, const std::function<void(uint64_t)>& found);

// Makes a reader over `in` whose next graph is `graph`, whose header starts
// at `offset`; what it reads is what a reader from the start reads there.
std::unique_ptr<GraphReader_gff> reader_at(LabelMap& labels, std::istream& in, int32_t graph, uint64_t offset);

}  // namespace omvik
