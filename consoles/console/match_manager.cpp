/*
 * Turns each match the search finds into one line of text. The listener and the callback
 * my_visitor share one my_visitor_data_t: the listener stores the current candidate's graph and
 * node numbers there, and the callback reads them for every match. A candidate must therefore be
 * announced through searching() before its first match is reported.
 */
#include "consoles/console/match_manager.h"

#include <charconv>

#include "consoles/common/diagnostics.h"
#include "engine/verify/candidate_verification.h"

namespace {

void append_number(std::string& line, int value) {
    // A 32-bit int needs at most 11 characters with its sign, so to_chars has room and its error
    // code is not examined.
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(digits, end);
}

// Points the match visitor at each candidate and reports the ones skipped.
class LineWritingListener final : public omvik::CandidateListener {
public:
    explicit LineWritingListener(my_visitor_data_t& data) : data_(data) {}

    bool go_on() override { return static_cast<bool>(*data_.out); }
    void searching(int32_t graph, OMVKMatch::vnode_map_t* map, const std::vector<int>& node_numbers) override {
        data_.vmap = map;
        data_.graph_id = graph;
        data_.node_numbers = node_numbers;
    }
    void skipped(int32_t graph, const std::string& why) override {
        omvik::report_problem("Skipping database graph " + std::to_string(graph) + ": " + why);
    }

private:
    my_visitor_data_t& data_;
};

}  // namespace

bool my_visitor(int n, node_id* c1, node_id* c2, void* usr_data) {
    auto* data = static_cast<my_visitor_data_t*>(usr_data);
    std::string& line = data->line;
    line.clear();
    append_number(line, data->graph_id);
    line += '\t';
    for (int i = 0; i < n; ++i) {
        if (i > 0) line += ' ';
        append_number(line, c1[i]);
        line += ':';
        // c2[i] is an index into node_numbers, not yet a database number: for graph 3, c1 = {0,
        // 1}, c2 = {2, 0} and node_numbers = {5, 7, 9}, the line is "3", a tab, then "0:9 1:5".
        append_number(line, data->node_numbers[c2[i]]);
    }
    line += '\n';
    data->out->write(line.data(), static_cast<std::streamsize>(line.size()));
    return !*data->out;
}

MatchManager::MatchManager(MstlGraph& query_graph, GraphReader& database_reader, std::ostream& out)
    : reader(&database_reader) {
    // release() passes ownership to the raw pointer, which the destructor deletes.
    query = omvik::searchable_query(query_graph).release();
    visitor_data = new my_visitor_data_t(out);
}

MatchManager::~MatchManager() {
    delete query;
    delete visitor_data;
}

void MatchManager::run(CandidateSet candidates) {
    LineWritingListener listener(*visitor_data);
    omvik::verify_with_vf2(*query, *reader, candidates, listener, my_visitor, visitor_data);
}
