/*
 * Turns the lines of a gspan file into one GraphRecord per call of next(). A record's end shows
 * only when the following 't' line has been read, so next_content_line() keeps that line in
 * t_line_, with its number and offset, and the following call starts from it. add_node() and
 * add_edge() check the lines between and fill the graph, returning a message when a line is wrong.
 * The graph is complete only when next() returns Next::graph; after a bad record it may be partly
 * filled.
 */
#include "formats/gspan_reader.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "formats/token_escape.h"
#include "formats/trimmed.h"

namespace omvik {

namespace {

// The first token of `rest`, which is left after it.
std::string_view take_token(std::string_view& rest) {
    rest = trimmed(rest);
    std::size_t end = 0;
    while (end < rest.size() && !is_c_space(rest[end])) ++end;
    std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end);
    return token;
}

bool read_number(std::string_view token, uint64_t& value) {
    if (token.empty()) return false;
    for (char c : token)
        if (c < '0' || c > '9') return false;
    // A number too large for 64 bits is an error here, not a wrapped value.
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size();
}

std::string found(std::string_view token) { return "found '" + std::string(token) + "'"; }

}  // namespace

// False means either a 't' line or the end of the lines; have_t_line_ tells which.
bool GspanReader::next_content_line(std::string_view& line) {
    while (lines_.next(line)) {
        std::string_view rest = line;
        std::string_view token = take_token(rest);
        if (token.empty()) continue;
        // The token "t" alone ends the record before it, whatever follows; next() checks for the
        // '#', so "t 5" starts a record of its own, a bad one.
        if (token != "t") return true;
        // Copied, since the view `line` holds only until the next line is read.
        t_line_.assign(line);
        t_line_number_ = lines_.line_number();
        t_line_offset_ = lines_.line_range().begin;
        have_t_line_ = true;
        return false;
    }
    return false;
}

GspanReader::Next GspanReader::bad(RecordProblem& problem, uint64_t line, std::string what) {
    problem.record = records_;
    problem.line = line;
    problem.what = std::move(what);
    return Next::bad_record;
}

std::string GspanReader::add_node(std::string_view rest, GraphRecord& graph) const {
    std::string_view number = take_token(rest);
    uint64_t value = 0;
    // The number must equal the count of labels so far, so a node's number is also its index in
    // labels: after nodes 0 and 1 only "v 2" is accepted.
    if (!read_number(number, value) || value != graph.labels.size())
        return "a 'v' line must declare node " + std::to_string(graph.labels.size()) + ", " + found(number);
    // The text format counts nodes in 32 bits.
    if (graph.labels.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return "more nodes than the text format holds";
    std::string_view label = trimmed(rest);
    if (label.empty()) return "the 'v' line of node " + std::string(number) + " has no label";
    graph.labels.push_back(joined_token(label));
    return {};
}

std::string GspanReader::add_edge(std::string_view rest, GraphRecord& graph) {
    uint64_t ends[2] = {0, 0};
    for (uint64_t& end : ends) {
        std::string_view number = take_token(rest);
        if (!read_number(number, end))
            return "an 'e' line needs two node numbers, " +
                   (number.empty() ? std::string("found none") : found(number));
        if (end >= graph.labels.size())
            return "an 'e' line names node " + std::string(number) + ", which no 'v' line before it declares";
    }
    const uint64_t low = std::min(ends[0], ends[1]), high = std::max(ends[0], ends[1]);
    const std::string_view label_text = trimmed(rest);
    std::string label = label_text.empty() ? std::string() : joined_token(label_text);
    // Both ends are below labels.size(), which add_node() keeps within 31 bits, so the two fit one
    // key without overlapping. The lower end goes first: "e 5 3" and "e 3 5" both give 3 << 32 |
    // 5. For a repeated edge emplace changes nothing, and `seen` leads to the place of the first
    // one.
    auto [seen, is_new] = edges_seen_.emplace(low << 32 | high, graph.edges.size());
    if (is_new) graph.edges.emplace_back(static_cast<uint32_t>(ends[0]), static_cast<uint32_t>(ends[1]));
    if (label.empty()) {
        // Once labels are kept, a new edge without one needs an empty entry, or edge_labels would
        // no longer run beside edges.
        if (is_new && !graph.edge_labels.empty()) graph.edge_labels.emplace_back();
        return {};
    }
    // Labels are kept only once an edge has one; an edge written again
    // unlabelled keeps its label, with another label it is an error.
    graph.edge_labels.resize(graph.edges.size());
    // The resize gave an empty label to the edges before the first labelled one: if edges 0 and 1
    // have none and edge 2 has "7", edge_labels becomes {"", "", "7"}.
    std::string& kept = graph.edge_labels[seen->second];
    if (!kept.empty() && kept != label)
        return "edge " + std::to_string(low) + " " + std::to_string(high) + " is given two labels, '" + kept + "' and '" +
               label + "'";
    kept = std::move(label);
    return {};
}

GspanReader::Next GspanReader::next(GraphRecord& graph, RecordProblem& problem) {
    if (ended_) return Next::end;
    if (!have_t_line_) {
        std::string_view line;
        const bool content = next_content_line(line);
        if (!have_t_line_) {
            // Set before the returns below, so that any later call gives Next::end.
            ended_ = true;
            if (lines_.failed()) return Next::failed;
            if (!content) return Next::end;
            // Only the first record can follow other lines: each later one
            // begins where the one before stopped, at a 't' line.
            std::string_view rest = line;
            problem = {0, lines_.line_number(), {}, "expected a first line 't # <id>', " + found(take_token(rest))};
            return Next::not_gspan;
        }
    }
    have_t_line_ = false;
    const std::string t_line = t_line_;
    // Taken before the loop below, where next_content_line() overwrites the members with the next
    // record's 't' line.
    const uint64_t t_line_number = t_line_number_;
    range_.begin = t_line_offset_;
    std::string_view rest = t_line;
    take_token(rest);  // "t"
    std::string_view hash = take_token(rest);
    std::string_view id = trimmed(rest);
    if (hash == "#" && id == "-1") {
        ended_ = true;
        return Next::end;
    }
    ++records_;
    // Bad records count too: a third record without an id is named "2", even if the two before it
    // gave no graph.
    graph.name = id.empty() ? std::to_string(records_ - 1) : joined_token(id);
    graph.labels.clear();
    graph.edges.clear();
    graph.edge_labels.clear();
    edges_seen_.clear();
    problem.name = graph.name;

    std::string error = hash == "#" ? std::string() : "expected 't # <id>', " + found(hash);
    uint64_t error_line = t_line_number;
    std::string_view line;
    while (next_content_line(line)) {
        // After an error the rest of the record is still read, unchecked, so that the next call
        // begins at a 't' line; the first error is the one reported.
        if (!error.empty()) continue;
        std::string_view content = line;
        std::string_view kind = take_token(content);
        if (kind == "v")
            error = add_node(content, graph);
        else if (kind == "e")
            error = add_edge(content, graph);
        else
            error = "expected a 'v' or an 'e' line, " + found(kind);
        if (!error.empty()) error_line = lines_.line_number();
    }
    range_.end = have_t_line_ ? t_line_offset_ : lines_.offset();
    // Comes before the other outcomes: a failure of the input may have cut the record short, so
    // neither the graph nor an error found in it counts.
    if (lines_.failed()) {
        ended_ = true;
        return Next::failed;
    }
    if (!error.empty()) return bad(problem, error_line, error);
    if (graph.labels.empty()) return bad(problem, t_line_number, "has no node (no 'v' line)");
    return Next::graph;
}

}  // namespace omvik
