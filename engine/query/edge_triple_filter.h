#pragma once
// The candidate filter by labelled edges: a query's labelled edges, grouped
// by the triples (edge_triple_count.h) that could hold them, each group
// needing as many edges of those triples in a graph as it has edges. A
// graph short of one group has no match: the search maps the group's edges
// to as many distinct edges, each of one of its triples.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/query/edge_triples.h"
#include "engine/query/label_sets.h"
#include "engine/reader/edge_labels.h"
#include "engine/reader/label_map.h"
#include "engine/reader/mstl_graph.h"

namespace omvik {

// The database label ids a query node accepts, by node number.
using AcceptableLabels = std::map<int, std::vector<int>>;

// What each node of `query` accepts: the labels of its set where `sets`
// (may be null) gives it one, else its own label alone.
AcceptableLabels acceptable_labels(const MstlGraph& query, const LabelSets* sets);

class EdgeTripleNeeds {
public:
    // What the edges `edges` of a query (labels of `edge_ids`; unlabelled
    // ones need nothing) need of the graphs counted in `triples`, whose node
    // labels are read in the ids of `labels`, the query's nodes accepting
    // `acceptable`. An edge with an end that accepts no declared label
    // needs nothing either.
    EdgeTripleNeeds(const EdgeTriples& triples, const LabelMap& labels, const std::vector<LabelledEdge>& edges,
                    const EdgeLabelIds& edge_ids, const AcceptableLabels& acceptable);

    bool empty() const { return needs_.empty(); }

    // Whether graph `graph` holds what every group needs; true of a graph
    // the file does not count. False too when its counts are damaged, which
    // the file's damage() then says.
    bool met_by(std::size_t graph) const;

private:
    struct Need {
        std::vector<uint32_t> triples;  // ascending
        uint64_t edges = 0;
    };

    const EdgeTriples& file_;
    std::vector<Need> needs_;
    mutable std::vector<TripleCount> counts_;
};

// Keeps of `candidates` those that `needs` are met by, in their order.
void drop_unmet_candidates(const EdgeTripleNeeds& needs, std::vector<int32_t>& candidates);

}  // namespace omvik
