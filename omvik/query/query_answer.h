#pragma once
// The verification of one run of a query's candidates turned into result
// records: the per-graph caps, the deadline and the one-mapping-per-node-set
// choice sit here, between the engine's search (which keeps a query
// self-loop on a database self-loop) and the writer. What spans the whole
// command (--limit across queries, the per-query total) is the caller's.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/verify/fast_verification.h"
#include "omvik/output/elapsed_seconds.h"
#include "omvik/output/result_writer.h"

namespace omvik {

struct AnswerLimits {
    uint64_t max_per_graph = 0;  // 0: none
    bool unique = false;
    // Lines this answer may write at most; 0: no cap.
    uint64_t line_cap = 0;
    Clock::time_point deadline = Clock::time_point::max();
    // Set by anyone to end the work at the next match or candidate.
    const std::atomic<bool>* cancel = nullptr;
    const std::atomic<bool>* interrupt = nullptr;  // the same, set from outside the command
};

class QueryAnswer final : public CandidateListener {
public:
    // `query_graph` is the query as read; the writer's buffer is where the
    // records go, and a failed buffer ends the work. The records number the
    // reader's graphs on from `first_graph`.
    QueryAnswer(ResultWriter& writer, const OutputBuffer& output, std::size_t query, const std::string& query_name,
                const MstlGraph& query_graph, const AnswerLimits& limits, int64_t first_graph = 0);

    // Searches the ascending candidates from `first` up to `last` of
    // `reader` with `search`, the query's search. The reader keeps names
    // when the records need them.
    void run(FastSearch& search, GraphReader_gff& reader, const int32_t* first, const int32_t* last);

    bool go_on() override;
    bool interrupted() override { return cut_short(); }
    void searching(int32_t graph, OMVKMatch::vnode_map_t* map, const std::vector<int>& node_numbers) override;
    void skipped(int32_t graph, const std::string& why) override;
    // Ends the work: an answer without a candidate is not the answer.
    bool unreadable(int32_t graph) override;

    bool timed_out() const { return timed_out_; }
    uint64_t candidates_searched() const { return searched_; }
    uint64_t graphs_with_match() const { return graphs_with_match_; }
    uint64_t matches() const { return matches_; }
    uint64_t lines() const { return lines_; }
    // Candidates the matching library could not hold (numbered as in the
    // records), with why.
    const std::vector<std::pair<int64_t, std::string>>& skipped_graphs() const { return skipped_; }
    // Whether a candidate could not be read; the reader says where.
    bool met_unreadable() const { return unreadable_; }

private:
    static bool visit(int n, node_id* c1, node_id* c2, void* self);
    bool take(int n, node_id* c1, node_id* c2);
    void end_graph();
    bool line_allowed();
    bool should_stop();
    // should_stop() asked during a candidate's search, which it then cuts.
    bool cut_short();

    ResultWriter& writer_;
    const OutputBuffer& output_;
    std::size_t query_;
    const std::string& query_name_;
    AnswerLimits limits_;
    int64_t first_graph_;
    const GraphReader_gff* reader_ = nullptr;

    // The candidate being searched.
    int32_t graph_ = -1;
    std::string graph_name_;  // kept before the reader moves on, for its count line
    const std::vector<int>* node_numbers_ = nullptr;
    uint64_t in_graph_ = 0;
    bool graph_cut_ = false;  // its search stopped before it was done
    std::unordered_set<std::string> node_sets_;
    std::string node_set_;
    std::vector<int> mapping_;

    bool stopped_ = false;
    bool timed_out_ = false;
    bool unreadable_ = false;
    uint64_t searched_ = 0;
    uint64_t graphs_with_match_ = 0;
    uint64_t matches_ = 0;
    uint64_t lines_ = 0;
    std::vector<std::pair<int64_t, std::string>> skipped_;
};

}  // namespace omvik
