/*
 * Formats result records in a reused line buffer and hands each whole line to the output buffer. A
 * record method has set_start bring the shared leading fields up to date, then begin_line copies
 * them and makes room for the rest; the method writes its tail through a raw pointer and end_line
 * passes the line on. The size asked of begin_line must be an upper bound of the tail, since the
 * raw writes rely on it.
 */
#include "omvik/output/result_writer.h"

#include <cassert>
#include <charconv>
#include <cstring>

#include "omvik/output/json_text.h"

namespace omvik {

namespace {

// Enough for any std::size_t, std::int64_t, std::uint64_t or int in decimal.
constexpr std::size_t kNumberRoom = 20;

// The longest values, 18446744073709551615 and -9223372036854775808, take exactly 20 characters,
// so to_chars has room for them and its error code is not looked at.
template <typename Number>
char* put_number(char* at, Number value) {
    return std::to_chars(at, at + kNumberRoom, value).ptr;
}

char* put_text(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

template <typename Number>
void append_number(std::string& out, Number value) {
    char digits[kNumberRoom];
    out.append(digits, put_number(digits, value));
}

}  // namespace

ResultWriter::ResultWriter(OutputBuffer& out, OutputFormat format, ResultMode mode, bool names)
    : out_(out), format_(format), mode_(mode), names_(names) {}

void ResultWriter::set_start(std::size_t query, std::string_view query_name, bool with_graph, std::int64_t graph,
                             std::string_view graph_name) {
    bool json = format_ == OutputFormat::jsonl;
    // Only what the start shows is part of its key.
    bool same = start_valid_ && start_with_graph_ == with_graph && start_query_ == query &&
                (!json || start_query_name_ == query_name) &&
                (!with_graph || (start_graph_ == graph && (!(json || names_) || start_graph_name_ == graph_name)));
    // In TSV without names, a new graph name under the same numbers does not rebuild the start, as
    // it would not show.
    if (same) return;
    start_valid_ = true;
    start_with_graph_ = with_graph;
    start_query_ = query;
    start_graph_ = graph;
    // The names are copied because the caller's views need not outlive the call, while the next
    // record is compared with them.
    start_query_name_.assign(query_name);
    start_graph_name_.assign(graph_name);

    // For query 3 and graph 17 the TSV start is "3<TAB>17". The JSON start is left without its
    // closing brace, which each record method adds.
    start_.clear();
    if (json) {
        start_ += "{\"query\":";
        append_number(start_, query);
        start_ += ",\"query_name\":";
        append_json_name(start_, query_name);
        if (with_graph) {
            start_ += ",\"graph\":";
            append_number(start_, graph);
            start_ += ",\"graph_name\":";
            append_json_name(start_, graph_name);
        }
    } else {
        append_number(start_, query);
        if (with_graph) {
            start_ += '\t';
            if (names_) {
                start_ += graph_name;
            } else {
                append_number(start_, graph);
            }
        }
    }
}

char* ResultWriter::begin_line(std::size_t tail) {
    std::size_t need = start_.size() + tail;
    // The buffer only grows, so it stops allocating once the longest line has been seen. Growing
    // may move it, so a pointer from an earlier call must not be kept.
    if (line_.size() < need) line_.resize(need);
    return put_text(line_.data(), start_);
}

void ResultWriter::end_line(const char* end) {
    // Catches a tail estimated too small, in builds with assertions.
    assert(end <= line_.data() + line_.size());
    out_.put(line_.data(), static_cast<std::size_t>(end - line_.data()));
}

void ResultWriter::match(std::size_t query, std::string_view query_name, std::int64_t graph,
                         std::string_view graph_name, const int* mapping, std::size_t size) {
    assert(mode_ == ResultMode::matches);
    set_start(query, query_name, true, graph, graph_name);
    if (format_ == OutputFormat::jsonl) {
        // ,"mapping":[ t, ... ]}\n
        char* at = begin_line(16 + size * (kNumberRoom + 1));
        // The key with its bracket takes 12 bytes and the ending 3, within the 16 asked for; each
        // entry has room for a number and a comma.
        at = put_text(at, ",\"mapping\":[");
        for (std::size_t q = 0; q < size; ++q) {
            if (q > 0) *at++ = ',';
            at = put_number(at, mapping[q]);
        }
        end_line(put_text(at, "]}\n"));
    } else {
        // \t q:t ... \n
        char* at = begin_line(2 + size * (2 * kNumberRoom + 2));
        *at++ = '\t';
        // Each pair has room for two numbers, a colon and a space, and the 2 extra bytes are the
        // tab and the newline. A mapping of {5, 2} gives "0:5 1:2".
        for (std::size_t q = 0; q < size; ++q) {
            if (q > 0) *at++ = ' ';
            at = put_number(at, q);
            *at++ = ':';
            at = put_number(at, mapping[q]);
        }
        *at++ = '\n';
        end_line(at);
    }
}

void ResultWriter::graph(std::size_t query, std::string_view query_name, std::int64_t graph,
                         std::string_view graph_name) {
    assert(mode_ == ResultMode::graphs);
    set_start(query, query_name, true, graph, graph_name);
    char* at = begin_line(2);
    // Nothing follows the start but the ending, at most "}" and a newline, hence the 2 bytes.
    if (format_ == OutputFormat::jsonl) *at++ = '}';
    *at++ = '\n';
    end_line(at);
}

void ResultWriter::count(std::size_t query, std::string_view query_name, std::int64_t graph,
                         std::string_view graph_name, std::uint64_t count) {
    assert(mode_ == ResultMode::count);
    set_start(query, query_name, true, graph, graph_name);
    // The JSON key takes 9 bytes and the ending 2, within the 16 added to the number's room.
    char* at = begin_line(16 + kNumberRoom);
    at = put_text(at, format_ == OutputFormat::jsonl ? ",\"count\":" : "\t");
    at = put_number(at, count);
    end_line(put_text(at, format_ == OutputFormat::jsonl ? "}\n" : "\n"));
}

void ResultWriter::total(std::size_t query, std::string_view query_name, std::uint64_t count) {
    assert(mode_ == ResultMode::total);
    // The graph number and name are placeholders: with no graph in the start they are neither
    // written nor compared.
    set_start(query, query_name, false, 0, {});
    char* at = begin_line(16 + kNumberRoom);
    // The count must stay the last field, since split_total looks for it at the end of the line.
    at = put_text(at, format_ == OutputFormat::jsonl ? ",\"count\":" : "\t");
    at = put_number(at, count);
    end_line(put_text(at, format_ == OutputFormat::jsonl ? "}\n" : "\n"));
}

}  // namespace omvik
