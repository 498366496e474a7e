/*
 * Drives the verification of a query's candidates and turns the search's callbacks into result
 * records. run() gives the search this object as listener and visit() as match callback:
 * searching() opens a candidate, take() handles its mappings, and end_graph() closes it when the
 * next one opens or the run ends. Counters and stop flags last across calls of run(), so one
 * answer can cover several stretches of candidates, and nothing clears stopped_ once it is set.
 */
#include "omvik/query/query_answer.h"

#include <algorithm>

namespace omvik {

QueryAnswer::QueryAnswer(ResultWriter& writer, const OutputBuffer& output, std::size_t query,
                         const std::string& query_name, const MstlGraph& query_graph, const AnswerLimits& limits, int64_t first_graph)
    : writer_(writer), output_(output), query_(query), query_name_(query_name), limits_(limits),
      first_graph_(first_graph) {
    mapping_.resize(query_graph.nodes.size());
}

void QueryAnswer::run(FastSearch& search, GraphReader_gff& reader, const int32_t* first, const int32_t* last) {
    reader_ = &reader;
    verify_with_fast_search(search, reader, first, last, *this, &QueryAnswer::visit, this);
    // searching() closes only the candidate before it, so the last one is closed here. With no
    // candidate open, graph_ is -1 and this does nothing.
    end_graph();
}

bool QueryAnswer::should_stop() {
    if (stopped_) return true;
    for (const std::atomic<bool>* flag : {limits_.cancel, limits_.interrupt})
        if (flag && flag->load(std::memory_order_relaxed)) stopped_ = true;
    if (!output_.ok()) stopped_ = true;
    if (limits_.deadline != Clock::time_point::max() && Clock::now() >= limits_.deadline)
        stopped_ = timed_out_ = true;
    return stopped_;
}

bool QueryAnswer::cut_short() {
    if (should_stop()) graph_cut_ = true;
    return graph_cut_;
}

bool QueryAnswer::go_on() { return !should_stop(); }

void QueryAnswer::searching(int32_t graph, OMVKMatch::vnode_map_t*, const std::vector<int>& node_numbers) {
    end_graph();
    ++searched_;
    graph_ = graph;
    if (writer_.mode() == ResultMode::count) graph_name_ = reader_->graph_name();
    node_numbers_ = &node_numbers;
    in_graph_ = 0;
    graph_cut_ = false;
    node_sets_.clear();
}

void QueryAnswer::skipped(int32_t graph, const std::string& why) { skipped_.emplace_back(first_graph_ + graph, why); }

bool QueryAnswer::unreadable(int32_t) {
    unreadable_ = stopped_ = true;
    return false;
}

void QueryAnswer::end_graph() {
    if (graph_ < 0) return;
    // Only a timeout drops the open graph. One cut short by a cancel flag still counts with the
    // matches found so far.
    if (graph_cut_ && timed_out_) {
        // Not verified: its count, had it one, would be only a part.
        --searched_;
    } else if (in_graph_ > 0) {
        ++graphs_with_match_;
        if (writer_.mode() == ResultMode::count && line_allowed())
            writer_.count(query_, query_name_, first_graph_ + graph_, graph_name_, in_graph_);
    }
    graph_ = -1;
}

// Reserves a line before it is written. With a cap of 3, the third call returns true but sets
// stopped_, so the search ends after that line; a fourth call would return false.
bool QueryAnswer::line_allowed() {
    if (limits_.line_cap > 0 && lines_ >= limits_.line_cap) {
        stopped_ = true;
        return false;
    }
    ++lines_;
    if (limits_.line_cap > 0 && lines_ == limits_.line_cap) stopped_ = true;
    return true;
}

bool QueryAnswer::visit(int n, node_id* c1, node_id* c2, void* self) {
    return static_cast<QueryAnswer*>(self)->take(n, c1, c2);
}

// True ends the search of this candidate.
bool QueryAnswer::take(int n, node_id* c1, node_id* c2) {
    if (cut_short()) return true;
    if (limits_.unique) {
        // The sorted database nodes, taken as raw bytes, are the key of the mapping. Mappings onto
        // (4, 7) and (7, 4) give the same key, so the second is not counted, and returning false
        // lets the search go on.
        node_set_.assign(reinterpret_cast<const char*>(c2), static_cast<std::size_t>(n) * sizeof(node_id));
        auto* first = reinterpret_cast<node_id*>(node_set_.data());
        std::sort(first, first + n);
        if (!node_sets_.insert(node_set_).second) return false;
    }
    ++in_graph_;
    ++matches_;
    switch (writer_.mode()) {
        case ResultMode::matches:
            if (!line_allowed()) return true;
            // Pairs are stored by query node, whatever order they come in: c1 = {1, 0} with c2 =
            // {5, 3} puts the number of node 5 at position 1 and that of node 3 at position 0.
            for (int i = 0; i < n; ++i) mapping_[c1[i]] = (*node_numbers_)[c2[i]];
            writer_.match(query_, query_name_, first_graph_ + graph_, reader_->graph_name(), mapping_.data(), static_cast<std::size_t>(n));
            break;
        case ResultMode::graphs:
            if (line_allowed()) writer_.graph(query_, query_name_, first_graph_ + graph_, reader_->graph_name());
            return true;
        case ResultMode::count:
        case ResultMode::total:
            break;
    }
    // Asked again because the line just written may have reached the cap or failed the output.
    if (cut_short()) return true;
    return limits_.max_per_graph > 0 && in_graph_ >= limits_.max_per_graph;
}

}  // namespace omvik
