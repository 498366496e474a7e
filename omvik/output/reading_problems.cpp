/*
 * Turns the state of a stopped graph reader into one phrase for the user. The reader gives a byte
 * offset, so the line number is found by reading the file again from its start and counting
 * newlines.
 */
#include "omvik/output/reading_problems.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace omvik {

uint64_t line_at(const std::string& path, uint64_t offset) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(1 << 16);
    uint64_t line = 1;
    while (offset > 0 && in) {
        // Never reads past the offset: 70000 is taken as 65536 bytes and then 4464.
        std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(offset, block.size()));
        in.read(block.data(), static_cast<std::streamsize>(want));
        auto got = static_cast<std::size_t>(in.gcount());
        // A file that cannot be opened or ends early gives the line reached so far, 1 if nothing
        // was read.
        if (got == 0) break;
        line += static_cast<uint64_t>(std::count(block.data(), block.data() + got, '\n'));
        offset -= got;
    }
    return line;
}

std::string read_stop_problem(const GraphReader_gff& reader, const std::string& path) {
    if (reader.ended_cleanly()) return {};
    // Comes before the other cases so that a failed read is not told as a file cut short.
    if (reader.in.bad()) return "cannot read it (input/output error)";
    // Graph 0 can be cut short too, so only a negative number means none.
    const bool cut = reader.cut_short_graph() >= 0;
    const int32_t graph = cut ? reader.cut_short_graph() : reader.next_graph;
    std::string where = "graph " + std::to_string(graph) + " (line " + std::to_string(line_at(path, reader.stop_offset())) + ")";
    if (cut) return where + " is cut short by the end of the file";
    switch (reader.last_stop()) {
        case ReadStop::no_header:
            return where + " does not begin with a '#' header: found '" + reader.stop_token() + "'";
        case ReadStop::zero_node_count:
            return where + " has a node count of 0: found '" + reader.stop_token() + "'";
        case ReadStop::empty_edge_label:
            return where + " has an edge with an empty label: found '" + reader.stop_token() + "'";
        case ReadStop::edge_label_clash:
            return where + " labels edge '" + reader.stop_token() + "'";
        default:
            return where + " is cut short by the end of the file";
    }
}

}  // namespace omvik
