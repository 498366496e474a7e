/*
 * Turns a query's labelled edges into needs on the stored triple counts and drops the candidates
 * that fall short. The labels each node accepts pick the triples that could hold an edge, edges
 * with the same list of triples become one need, and a graph's counts are then summed against
 * every need. The needs refer to the triples they were built from, which must outlive them. Checks
 * refill one shared buffer, so an object serves one thread at a time.
 */
#include "engine/query/edge_triple_filter.h"

#include <algorithm>

namespace omvik {

AcceptableLabels acceptable_labels(const MstlGraph& query, const LabelSets* sets) {
    AcceptableLabels acceptable;
    for (const auto& [number, node] : query.nodes) {
        if (sets && sets->is_set(node.label)) {
            const std::vector<int32_t>& ids = sets->ids(node.label);
            acceptable[number].assign(ids.begin(), ids.end());
        } else {
            acceptable[number] = {node.label};
        }
    }
    return acceptable;
}

namespace {

bool accepts(const std::vector<int>& labels, int label) {
    return label >= 0 && std::find(labels.begin(), labels.end(), label) != labels.end();
}

bool any_undeclared(const std::vector<int>& labels) {
    return labels.empty() || std::any_of(labels.begin(), labels.end(), [](int label) { return label < 0; });
}

}  // namespace

EdgeTripleNeeds::EdgeTripleNeeds(const EdgeTriples& triples, const LabelMap& labels, const std::vector<LabelledEdge>& edges,
                                 const EdgeLabelIds& edge_ids, const AcceptableLabels& acceptable)
    : file_(triples) {
    // The file's node labels in the ids the query is read with; -1 where
    // the query's database has no such label.
    std::vector<int> label_of;
    for (const std::string& text : triples.node_labels()) {
        const auto found = labels.ids.find(text);
        label_of.push_back(found == labels.ids.end() ? -1 : found->second);
    }
    std::map<std::vector<uint32_t>, uint64_t> groups;
    for (const LabelledEdge& edge : edges) {
        // Leaving an edge out only weakens the filter: with fewer needs, fewer graphs are dropped.
        if (edge.label < 0) continue;
        const auto a = acceptable.find(edge.a), b = acceptable.find(edge.b);
        if (a == acceptable.end() || b == acceptable.end() || any_undeclared(a->second) || any_undeclared(b->second)) continue;
        const std::string& text = edge_ids.text(edge.label);
        // A text the file lacks gives the index one past its last edge label, which no triple has.
        // The list then stays empty, and a need without triples fails every graph the file counts.
        const auto edge_label = static_cast<uint32_t>(
            std::find(triples.edge_labels().begin(), triples.edge_labels().end(), text) - triples.edge_labels().begin());
        std::vector<uint32_t> holding;
        for (uint32_t id = 0; id < triples.triples().size(); ++id) {
            const EdgeTriple& triple = triples.triples()[id];
            if (triple.edge_label != edge_label || triple.loop != (edge.a == edge.b)) continue;
            const int first = label_of[triple.first_label], second = label_of[triple.second_label];
            if ((accepts(a->second, first) && accepts(b->second, second)) ||
                (accepts(a->second, second) && accepts(b->second, first)))
                holding.push_back(id);
        }
        // Two edges that both fit triples 3 and 7 become one need of 2 edges, which a graph with
        // one edge of each meets.
        ++groups[holding];
    }
    for (auto& [holding, count] : groups) needs_.push_back({holding, count});
}

bool EdgeTripleNeeds::met_by(std::size_t graph) const {
    if (graph >= file_.graphs()) return true;
    if (!file_.counts_of(graph, counts_)) return false;
    for (const Need& need : needs_) {
        uint64_t held = 0;
        // Both lists ascend, so the search only moves forward. After a miss it stands at the first
        // larger triple, which the next one sought may equal.
        auto count = counts_.begin();
        for (uint32_t triple : need.triples) {
            count = std::lower_bound(count, counts_.end(), triple,
                                     [](const TripleCount& c, uint32_t id) { return c.triple < id; });
            if (count == counts_.end() || count->triple != triple) continue;
            // A capped count may stand for any number of edges.
            held += count->count == EdgeTriples::kCountCap ? need.edges : count->count;
        }
        if (held < need.edges) return false;
    }
    return true;
}

void drop_unmet_candidates(const EdgeTripleNeeds& needs, std::vector<int32_t>& candidates) {
    if (needs.empty()) return;
    // A graph whose counts are damaged is dropped too, so the result holds only while the file's
    // damage() is empty.
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](int32_t graph) { return !needs.met_by(static_cast<std::size_t>(graph)); }),
                     candidates.end());
}

}  // namespace omvik
