#pragma once
// One query's verification turned into result records: the caps, the
// timeout, the self-loop rule and the one-mapping-per-node-set choice sit
// here, between the engine's search and the writer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "query/candidate_verification.h"
#include "result_writer.h"

namespace omvik {

struct AnswerLimits {
    uint64_t max_per_graph = 0;  // 0: none
    bool unique = false;
    // Lines still allowed for the whole command; 0 when there is no cap.
    uint64_t* lines_left = nullptr;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    // Where the records go: once it has failed, nothing more is searched.
    const OutputBuffer* output = nullptr;
    // Told before each candidate: candidates searched and matches so far.
    std::function<void(uint64_t, uint64_t)> progress;
};

class QueryAnswer final : public CandidateListener {
public:
    // `query_graph` is the query as read.
    QueryAnswer(ResultWriter& writer, std::size_t query, const std::string& query_name, const MstlGraph& query_graph,
                const AnswerLimits& limits);

    // Searches `candidates` of `reader` with `search_query`, the query in the
    // matching library's form. The reader keeps names when the records
    // need them.
    void run(OMVKMatch::MstlARGraph& search_query, GraphReader_gff& reader, const CandidateSet& candidates);

    bool go_on() override;
    void searching(const MstlGraph& graph, OMVKMatch::vnode_map_t& map, const std::vector<int>& node_numbers) override;
    void skipped(int32_t graph, const std::string& why) override;

    // True once a cap, the deadline or a failed output stopped the work.
    bool stopped() const { return stopped_; }
    bool timed_out() const { return timed_out_; }
    uint64_t candidates_searched() const { return searched_; }
    uint64_t graphs_with_match() const { return graphs_with_match_; }
    uint64_t matches() const { return matches_; }
    // Candidates the matching library could not hold, with why.
    const std::vector<std::pair<int32_t, std::string>>& skipped_graphs() const { return skipped_; }


private:
    static bool visit(int n, node_id* c1, node_id* c2, void* self);
    bool take(int n, node_id* c1, node_id* c2);
    void end_graph();
    bool line_allowed();

    ResultWriter& writer_;
    std::size_t query_;
    const std::string& query_name_;
    AnswerLimits limits_;
    const GraphReader_gff* reader_ = nullptr;
    std::vector<node_id> looped_query_nodes_;  // dense query nodes with a self-loop

    // The candidate being searched.
    int32_t graph_ = -1;
    const std::vector<int>* node_numbers_ = nullptr;
    std::vector<char> target_looped_;  // by dense node, when the query has loops
    uint64_t in_graph_ = 0;
    std::unordered_set<std::string> node_sets_;
    std::string node_set_;
    std::vector<int> mapping_;

    bool stopped_ = false;
    bool timed_out_ = false;
    uint64_t searched_ = 0;
    uint64_t graphs_with_match_ = 0;
    uint64_t matches_ = 0;
    uint64_t total_ = 0;
    std::vector<std::pair<int32_t, std::string>> skipped_;
};

}  // namespace omvik
