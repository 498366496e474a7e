#pragma once
// What the per-pair benchmarks share: the sample databases in their text
// form, the pairs a label index would pass on, Boost.Graph's
// vf2_subgraph_mono as the peer, and the timing and medians. Header only, so
// that the matching library's benchmark needs nothing of the console.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/vf2_sub_graph_iso.hpp>

namespace omvik::bench {

// The two samples, each DATA_DIR/<db>_db.txt with its queries in
// DATA_DIR/queries/<db>/.
inline const char* const sample_databases[] = {"molecules_small", "synth_10k"};

struct TextGraph {
    std::vector<int> labels;
    std::vector<std::pair<int, int>> edges;  // undirected, each pair once
};

class LabelIds {
public:
    int get(const std::string& label) {
        auto it = ids_.find(label);
        if (it != ids_.end()) return it->second;
        int id = static_cast<int>(ids_.size());
        ids_.emplace(label, id);
        return id;
    }

private:
    std::map<std::string, int> ids_;
};

// Reads every graph of a file in the database text format: a '#' header, the
// node count, the labels, the edge count and the edge end points. Repeated
// edges are kept once. On failure returns false with `problem` set.
inline bool read_graphs(const std::string& path, LabelIds& ids, std::vector<TextGraph>& graphs,
                        std::string& problem) {
    std::ifstream in(path);
    if (!in) {
        problem = "cannot open " + path;
        return false;
    }
    std::string token;
    while (in >> token) {
        if (token[0] != '#') {
            problem = "expected a '#' header in " + path + ", got " + token;
            return false;
        }
        TextGraph g;
        int n = 0, m = 0;
        in >> n;
        for (int i = 0; i < n && in >> token; i++) g.labels.push_back(ids.get(token));
        in >> m;
        std::set<std::pair<int, int>> seen;
        for (int e = 0; e < m; e++) {
            int a = -1, b = -1;
            in >> a >> b;
            if (a < 0 || b < 0 || a >= n || b >= n) {
                problem = "bad edge in " + path;
                return false;
            }
            std::pair<int, int> key(std::min(a, b), std::max(a, b));
            if (seen.insert(key).second) g.edges.push_back(key);
        }
        if (!in) {
            problem = "truncated graph in " + path;
            return false;
        }
        graphs.push_back(std::move(g));
    }
    return true;
}

// The query files of one family of a database, <family>_0.txt, <family>_1.txt
// and on while they exist.
inline std::vector<std::string> query_paths(const std::string& data_dir, const std::string& db,
                                            const std::string& family) {
    std::vector<std::string> paths;
    for (int k = 0;; k++) {
        std::string path = data_dir + "/queries/" + db + "/" + family + "_" + std::to_string(k) + ".txt";
        if (!std::ifstream(path)) return paths;
        paths.push_back(path);
    }
}

// Whether the target has at least the query's nodes, edges and count of each
// label: the pairs a label index passes on to the search.
inline bool may_contain(const TextGraph& target, const TextGraph& query) {
    if (target.labels.size() < query.labels.size() || target.edges.size() < query.edges.size()) return false;
    std::map<int, int> need;
    for (int label : query.labels) need[label]++;
    for (int label : target.labels) {
        auto it = need.find(label);
        if (it != need.end() && --it->second == 0) need.erase(it);
    }
    return need.empty();
}

typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS,
                              boost::property<boost::vertex_name_t, int>>
    BoostGraph;

inline BoostGraph to_boost(const TextGraph& g) {
    BoostGraph b(g.labels.size());
    auto label = boost::get(boost::vertex_name, b);
    for (std::size_t i = 0; i < g.labels.size(); i++) boost::put(label, i, g.labels[i]);
    for (const auto& e : g.edges)
        boost::add_edge(static_cast<std::size_t>(e.first), static_cast<std::size_t>(e.second), b);
    return b;
}

// A query for Boost with the vertex order Boost itself proposes.
struct BoostQuery {
    BoostGraph graph;
    std::vector<BoostGraph::vertex_descriptor> order;

    explicit BoostQuery(const TextGraph& g) : graph(to_boost(g)), order(boost::vertex_order_by_mult(graph)) {}
};

struct BoostCounter {
    std::uint64_t* count;
    template <class Map12, class Map21>
    bool operator()(const Map12&, const Map21&) const {
        ++*count;
        return true;
    }
};

// Every label-preserving monomorphism of the query in the target, counted.
inline std::uint64_t boost_count(const BoostQuery& query, const BoostGraph& target) {
    std::uint64_t count = 0;
    boost::vf2_subgraph_mono(query.graph, target, BoostCounter{&count}, query.order,
                             boost::vertices_equivalent(boost::make_property_map_equivalent(
                                 boost::get(boost::vertex_name, query.graph), boost::get(boost::vertex_name, target))));
    return count;
}

// Mean seconds per run of f over the given number of runs.
template <class F>
double time_per_run(int runs, F f) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; i++) f();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / runs;
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::size_t mid = values.size() / 2;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(mid);
    std::nth_element(values.begin(), middle, values.end());
    double upper = values[mid];
    if (values.size() % 2 == 1) return upper;
    return (*std::max_element(values.begin(), middle) + upper) / 2;
}

}  // namespace omvik::bench
