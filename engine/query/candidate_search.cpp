#include "engine/query/candidate_search.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/indexing/build_driver.h"
#include "engine/indexing/path_limit.h"
#include "engine/paths/counting_listeners.h"
#include "engine/paths/graph_visitor.h"

namespace omvik {

void build_query_tree(GraphReader& reader, OCPTree& query_tree) {
    MstlGOnePathListener listener;
    MstlGraphVisitor visitor(&listener);
    BasicBuildManager<OCPTree, MstlGraphVisitor> manager(query_tree, reader, visitor, kPathLimit);
    manager.run();
}

bool build_query_tree(MstlGraph& query_graph, OCPTree& query_tree, std::chrono::steady_clock::time_point deadline) {
    MstlGOnePathListener listener;
    listener.tree = &query_tree;
    listener.graph_no = 0;
    MstlGraphVisitor visitor(&listener);
    // The walk from every node in turn, as run_all walks for this listener:
    // a large query's walk alone can outlast a timeout.
    const bool timed = deadline != std::chrono::steady_clock::time_point::max();
    unsigned long depth = kPathLimit;
    for (auto& entry : query_graph.nodes) {
        if (timed && std::chrono::steady_clock::now() >= deadline) return false;
        visitor.run(query_graph, entry.second, depth);
    }
    return true;
}

namespace {

// A counted query path and the database nodes of the label paths it stands
// for: one, or through label sets any number (none when the database lacks
// it).
struct PathEnd {
    OCPTreeNode* query;
    std::vector<OCPTreeNode*> database;
};

// The ends of every counted query path, each with its database nodes, or
// nothing when a query path is missing from the database. Through a set,
// a child missing under one partner may be found under another: whether a
// path is missing is known only once the walk is over.
class PathEnds final : public OCPTreeMatchingListener {
public:
    std::vector<PathEnd> ends;
    bool missing = false;

    explicit PathEnds(bool label_sets) : label_sets_(label_sets) {}

    bool matched_nodes(OCPTreeNode& query_node, OCPTreeNode& database_node) override {
        if (!label_sets_) {
            ends.push_back({&query_node, {&database_node}});
            return true;
        }
        auto placed = place_.emplace(&query_node, ends.size());
        if (placed.second) ends.push_back({&query_node, {}});
        ends[placed.first->second].database.push_back(&database_node);
        return true;
    }
    bool unmatched_node(OCPTreeNode&) override {
        if (label_sets_) return true;
        missing = true;
        return false;
    }

private:
    bool label_sets_;
    std::map<OCPTreeNode*, std::size_t> place_;
};

std::size_t count_path_ends(const OCPTreeNode& node) {
    std::size_t count = node.parent && node.path_end ? 1 : 0;
    for (const OCPTreeNode* child = node.first_child; child; child = child->next_sibling) count += count_path_ends(*child);
    return count;
}

// The first position from `from` on whose graph is not below `graph`, in
// entries that ascend: galloping on from where the last lookup ended, so
// that k lookups in ascending order read a list of n in O(k log(n/k)).
template <class Entries>
std::size_t gallop(const Entries& entries, std::size_t from, int32_t graph) {
    const std::size_t n = entries.size();
    std::size_t low = from, high = from;
    for (std::size_t step = 1; high < n && entries.graph(high) < graph; step *= 2) {
        low = high + 1;
        high = low + step;
    }
    high = std::min(high, n);
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (entries.graph(middle) < graph) low = middle + 1; else high = middle;
    }
    return low;
}

// The graphs of `entries` (ascending, the first entry of a graph counting)
// that hold its path at least `needed` times.
template <class Entries>
void keep_seed(std::vector<int32_t>& kept, const Entries& entries, uint64_t needed) {
    kept.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int32_t graph = entries.graph(i);
        if (i > 0 && graph == entries.graph(i - 1)) continue;
        if (entries.count(i) >= needed) kept.push_back(graph);
    }
}

// Keeps the graphs of `kept`, ascending, that hold the path of `entries` at
// least `needed` times.
template <class Entries>
void keep_holding(std::vector<int32_t>& kept, const Entries& entries, uint64_t needed) {
    std::size_t at = 0;
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](int32_t graph) {
                                  at = gallop(entries, at, graph);
                                  return at == entries.size() || entries.graph(at) != graph || entries.count(at) < needed;
                              }),
               kept.end());
}

// A database node's entries, as stored where the index gives them so, else
// as loaded: one of the lists a query path through label sets reads.
class NodeEntries {
public:
    NodeEntries(omvik::MappedIndex& index, OCPTreeNode& node) : stored_(index.stored_entries(node)) {
        if (stored_.first) return;
        index.load_entries(node);
        loaded_ = &node.graphs_infos;
    }
    std::size_t size() const { return loaded_ ? loaded_->size() : stored_.size(); }
    int32_t graph(std::size_t i) const { return loaded_ ? loaded_->graph(i) : stored_.graph(i); }
    uint64_t count(std::size_t i) const { return loaded_ ? loaded_->count(i) : stored_.count(i); }

private:
    omvik::MappedIndex::StoredEntries stored_;
    const OCPTNGraphsInfos* loaded_ = nullptr;
};

// keep_seed and keep_holding for a query path through label sets: it
// stands for the distinct label paths of `lists`, and each of its
// occurrences in a graph is an occurrence of one of them, so a graph holds
// it as often as their counts sum to.
void keep_seed_summed(std::vector<int32_t>& kept, const std::vector<NodeEntries>& lists, uint64_t needed) {
    std::vector<std::pair<int32_t, uint64_t>> all;
    for (const NodeEntries& entries : lists)
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (i == 0 || entries.graph(i) != entries.graph(i - 1)) all.emplace_back(entries.graph(i), entries.count(i));
    std::sort(all.begin(), all.end());
    for (std::size_t i = 0; i < all.size();) {
        uint64_t sum = 0;
        std::size_t j = i;
        for (; j < all.size() && all[j].first == all[i].first; ++j) sum += all[j].second;
        if (sum >= needed) kept.push_back(all[i].first);
        i = j;
    }
}

void keep_holding_summed(std::vector<int32_t>& kept, const std::vector<NodeEntries>& lists, uint64_t needed) {
    std::vector<std::size_t> at(lists.size(), 0);
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](int32_t graph) {
                                  uint64_t sum = 0;
                                  for (std::size_t l = 0; l < lists.size(); ++l) {
                                      at[l] = gallop(lists[l], at[l], graph);
                                      if (at[l] != lists[l].size() && lists[l].graph(at[l]) == graph)
                                          sum += lists[l].count(at[l]);
                                  }
                                  return sum < needed;
                              }),
               kept.end());
}

// The labels of the path a query node stands for, read upwards.
std::vector<int32_t> labels_upwards(const OCPTreeNode& node) {
    std::vector<int32_t> labels;
    for (const OCPTreeNode* at = &node; at->parent; at = at->parent) labels.push_back(at->label);
    return labels;
}

// Which pairs stand for the reverse of an earlier pair's path, needed as
// often: a path and its reverse lie in the same graphs as often (each
// occurrence read backwards is one of the other), so their lists are one,
// and the second adds nothing to the intersection but a pass over it.
std::vector<bool> reverses_of_earlier(const std::vector<PathEnd>& ends) {
    std::set<std::pair<std::vector<int32_t>, uint64_t>> earlier;  // each path read downwards, and its need
    std::vector<bool> redundant(ends.size(), false);
    for (std::size_t pair = 0; pair < ends.size(); ++pair) {
        std::vector<int32_t> upwards = labels_upwards(*ends[pair].query);
        const uint64_t needed = ends[pair].query->graphs_infos[0];
        // Read upwards, a path is its reverse read downwards.
        if (earlier.count({upwards, needed})) {
            redundant[pair] = true;
            continue;
        }
        std::reverse(upwards.begin(), upwards.end());
        earlier.insert({std::move(upwards), needed});
    }
    return redundant;
}

}  // namespace

std::vector<int32_t> find_candidate_list(OCPTree& query_tree, omvik::MappedIndex* index, OCPTree& database_tree) {
    if (!index) {
        CandidateSet candidates;
        DefaultOCPTMatchingListener filter(candidates);
        query_tree.match(database_tree, filter);
        return {candidates.begin(), candidates.end()};
    }
    // The graphs that hold every query path often enough: the intersection
    // of one list per path, seeded by the shortest list, whose survivors are
    // then looked up in the others in ascending order (in the file's bytes
    // where the index says a list ascends), so that long lists are not read
    // whole.
    index->reach(query_tree, database_tree);
    PathEnds paths(query_tree.label_sets != nullptr);
    query_tree.match(database_tree, paths);
    std::vector<PathEnd>& ends = paths.ends;
    if (query_tree.label_sets && ends.size() < count_path_ends(*query_tree.root)) paths.missing = true;
    if (paths.missing || ends.empty() || index->damage()) return {};
    const auto entry_count = [&](const PathEnd& end) {
        std::size_t count = 0;
        for (const OCPTreeNode* node : end.database) count += index->entry_count(*node);
        return count;
    };
    std::stable_sort(ends.begin(), ends.end(),
                     [&](const PathEnd& a, const PathEnd& b) { return entry_count(a) < entry_count(b); });
    const std::vector<bool> redundant = reverses_of_earlier(ends);
    std::vector<int32_t> kept;
    for (std::size_t pair = 0; pair < ends.size() && (pair == 0 || !kept.empty()); ++pair) {
        if (redundant[pair]) continue;
        const uint64_t needed = ends[pair].query->graphs_infos[0];
        const auto keep = [&](const auto& entries) {
            if (pair == 0) keep_seed(kept, entries, needed); else keep_holding(kept, entries, needed);
        };
        if (ends[pair].database.size() == 1) {
            OCPTreeNode& database_node = *ends[pair].database[0];
            const MappedIndex::StoredEntries stored = index->stored_entries(database_node);
            if (stored.first) {
                keep(stored);
            } else {
                index->load_entries(database_node);
                keep(database_node.graphs_infos);
            }
            continue;
        }
        std::vector<NodeEntries> lists;
        for (OCPTreeNode* database_node : ends[pair].database) lists.emplace_back(*index, *database_node);
        if (pair == 0) keep_seed_summed(kept, lists, needed); else keep_holding_summed(kept, lists, needed);
    }
    return kept;
}

CandidateSet find_candidates(OCPTree& query_tree, omvik::MappedIndex* index, OCPTree& database_tree) {
    const std::vector<int32_t> list = find_candidate_list(query_tree, index, database_tree);
    return {list.begin(), list.end()};
}

}  // namespace omvik
