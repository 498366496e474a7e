#pragma once
// Reader of gspan files, the format of the subgraph-search benchmark sets
// (AIDS, PDBS, PCM, PPI). Line by line; blank lines are skipped.
//
//   t # <id>         starts a graph; <id>, the rest of the line, is its name
//   v <i> <label>    declares node i, which must be the graph's next number
//                    (0, 1, 2, ...); <label> is the rest of the line
//   e <u> <v> <lbl>  an edge between declared nodes; a repeated edge (either
//                    direction) is kept once; its label is read and dropped
//   t # -1           ends the file; nothing after it is read
//
// Names and labels are taken as text-format tokens: a token is kept as it
// is, and whitespace within a rest of line is escaped (token_escape.h). A
// graph without an id is named by its 0-based position. Numbers are decimal
// digits only.
//
// A graph with a line that breaks these rules, or without nodes, is a bad
// record: reported, and the reader goes on at the next 't' line.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "formats/byte_range.h"
#include "formats/file_lines.h"
#include "formats/graph_record.h"
#include "formats/record_problem.h"

namespace omvik {

class GspanReader {
public:
    enum class Next {
        graph,       // `graph` holds the next graph
        bad_record,  // `problem` says why the next record gives none
        end,         // the end of the data, or "t # -1"
        not_gspan,   // the first line that is not blank is no 't' line: `problem` says so
        failed,      // the input could not be read (the FileLines' input says why)
    };

    explicit GspanReader(FileLines& lines) : lines_(lines) {}

    Next next(GraphRecord& graph, RecordProblem& problem);
    // Where the record `next` read last lies: from its 't' line up to the
    // next 't' line, or the end of the data.
    ByteRange range() const { return range_; }

private:
    // Reads up to the next 't' line, which is kept for the next record.
    bool next_content_line(std::string_view& line);
    Next bad(RecordProblem& problem, uint64_t line, std::string what);
    // Checks a 'v' or 'e' line, adding it to `graph`; empty on success,
    // else what is wrong with it.
    std::string add_node(std::string_view rest, GraphRecord& graph) const;
    std::string add_edge(std::string_view rest, GraphRecord& graph);

    FileLines& lines_;
    bool ended_ = false;
    bool have_t_line_ = false;  // t_line_ is the start of the next record
    std::string t_line_;
    uint64_t t_line_number_ = 0;
    uint64_t t_line_offset_ = 0;
    ByteRange range_;
    uint64_t records_ = 0;
    std::unordered_map<uint64_t, std::size_t> edges_seen_;  // an edge's place in the record
};

}  // namespace omvik
