#pragma once
// The result records on standard output, one a line, in the form another
// program reads. Q is the 0-based number of the query, G the number of the
// database graph; names are the raw bytes of the input's name tokens.
//
// TSV, fields separated by one tab:
//   matches  Q <tab> G <tab> 0:t0 1:t1 ...   query node q mapped to graph node t,
//                                            ascending q, separated by spaces
//   graphs   Q <tab> G
//   count    Q <tab> G <tab> N               N matches of Q in G
//   total    Q <tab> N                       N matches of Q in all graphs
// With names, the graph's name stands in place of G. Names come from
// whitespace-separated tokens, so they hold no C-locale whitespace and no
// tab or newline can break a line; they are written as they are.
//
// JSONL, one object a line, keys in this order, no spaces:
//   matches  {"query":Q,"query_name":"...","graph":G,"graph_name":"...","mapping":[t0,t1,...]}
//   graphs   {"query":Q,"query_name":"...","graph":G,"graph_name":"..."}
//   count    {"query":Q,"query_name":"...","graph":G,"graph_name":"...","count":N}
//   total    {"query":Q,"query_name":"...","count":N}
// Names are always present and written by append_json_name (omvik's own
// escapes of the token decoded, ill-formed UTF-8 replaced by U+FFFD);
// `names` changes nothing in JSONL.
//
// Numbers are plain decimal, whatever the locale. Write errors are the
// buffer's and its target's to report.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/output_buffer.h"

namespace omvik {

enum class OutputFormat { tsv, jsonl };
enum class ResultMode { matches, graphs, count, total };

class ResultWriter {
public:
    ResultWriter(OutputBuffer& out, OutputFormat format, ResultMode mode, bool names);

    ResultMode mode() const { return mode_; }

    // Each record method belongs to the mode of the same name and is the
    // only one to call on a writer of that mode. The records of one query
    // and graph share their start, which is formatted once, so a run of
    // matches allocates nothing once the longest line has been seen.

    // mapping[q] is the graph node of query node q, for q below `size`.
    void match(std::size_t query, std::string_view query_name, std::int64_t graph, std::string_view graph_name,
               const int* mapping, std::size_t size);
    void graph(std::size_t query, std::string_view query_name, std::int64_t graph, std::string_view graph_name);
    void count(std::size_t query, std::string_view query_name, std::int64_t graph, std::string_view graph_name,
               std::uint64_t count);
    void total(std::size_t query, std::string_view query_name, std::uint64_t count);

private:
    // Makes start_ hold the fields of the query and, when `with_graph`, of
    // the graph, up to but not including the separator that follows.
    void set_start(std::size_t query, std::string_view query_name, bool with_graph, std::int64_t graph,
                   std::string_view graph_name);
    // Room for the start and `tail` more bytes; returns where the tail goes.
    char* begin_line(std::size_t tail);
    void end_line(const char* end);

    OutputBuffer& out_;
    OutputFormat format_;
    ResultMode mode_;
    bool names_;

    // The key of start_.
    bool start_valid_ = false;
    bool start_with_graph_ = false;
    std::size_t start_query_ = 0;
    std::int64_t start_graph_ = 0;
    std::string start_query_name_;
    std::string start_graph_name_;
    std::string start_;

    std::vector<char> line_;
};

}  // namespace omvik
