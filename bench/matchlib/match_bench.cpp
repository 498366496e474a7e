// Times the all-matches search of the matching library against Boost.Graph's
// vf2_subgraph_mono on (query, database graph) pairs, with the same label
// rule and the same matches counted.
//
// Usage: matchlib_bench DATA_DIR [REPETITIONS]
//   DATA_DIR holds <db>_db.txt and queries/<db>/q<E>_<k>.txt for the
//   databases molecules_small and synth_10k.
//
// A pair is kept when the database graph has at least the query's nodes,
// edges and count of every label (the candidates a label index would pass
// on). Each engine runs REPETITIONS times per pair; the per-pair time is the
// mean of those runs. Graph construction is outside the timed region for
// both engines; our time includes building the root state. Prints, per
// database and query size, the median per-pair times, their ratio, and the
// median of the per-pair ratios.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/vf2_sub_graph_iso.hpp>

#include "argedit.h"
#include "argraph.h"
#include "match.h"
#include "vf2_mono_state.h"

namespace {

struct TextGraph {
    std::vector<int> labels;
    std::vector<std::pair<int, int>> edges;  // undirected, each pair once
};

class LabelIds {
public:
    int get(const std::string& label) {
        auto it = ids_.find(label);
        if (it != ids_.end())
            return it->second;
        int id = static_cast<int>(ids_.size());
        ids_.emplace(label, id);
        return id;
    }

private:
    std::map<std::string, int> ids_;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "matchlib_bench: %s\n", message.c_str());
    std::exit(2);
}

// Reads every graph of a file in the database text format: a '#' header, the
// node count, the labels, the edge count and the edge end points. Repeated
// edges are kept once.
std::vector<TextGraph> read_graphs(const std::string& path, LabelIds& ids) {
    std::ifstream in(path);
    if (!in)
        fail("cannot open " + path);
    std::vector<TextGraph> graphs;
    std::string token;
    while (in >> token) {
        if (token[0] != '#')
            fail("expected a '#' header in " + path + ", got " + token);
        TextGraph g;
        int n = 0, m = 0;
        in >> n;
        for (int i = 0; i < n && in >> token; i++)
            g.labels.push_back(ids.get(token));
        in >> m;
        std::set<std::pair<int, int>> seen;
        for (int e = 0; e < m; e++) {
            int a = -1, b = -1;
            in >> a >> b;
            if (a < 0 || b < 0 || a >= n || b >= n)
                fail("bad edge in " + path);
            std::pair<int, int> key(std::min(a, b), std::max(a, b));
            if (seen.insert(key).second)
                g.edges.push_back(key);
        }
        if (!in)
            fail("truncated graph in " + path);
        graphs.push_back(std::move(g));
    }
    return graphs;
}

class LabelEqual : public AttrComparator {
public:
    bool compatible(void* attr1, void* attr2) override {
        return *static_cast<int*>(attr1) == *static_cast<int*>(attr2);
    }
};

// Node attributes point at the labels of the text graph, which must outlive
// the result. Each undirected edge is stored in both directions.
std::unique_ptr<ARGraph_impl> to_argraph(TextGraph& g) {
    ARGEdit ed;
    for (int& label : g.labels)
        ed.InsertNode(&label);
    for (const auto& e : g.edges) {
        ed.InsertEdge(static_cast<node_id>(e.first), static_cast<node_id>(e.second), nullptr);
        if (e.first != e.second)
            ed.InsertEdge(static_cast<node_id>(e.second), static_cast<node_id>(e.first), nullptr);
    }
    return std::make_unique<ARGraph<int, void>>(&ed);
}

typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS,
                              boost::property<boost::vertex_name_t, int>>
    BoostGraph;

BoostGraph to_boost(const TextGraph& g) {
    BoostGraph b(g.labels.size());
    auto label = boost::get(boost::vertex_name, b);
    for (size_t i = 0; i < g.labels.size(); i++)
        boost::put(label, i, g.labels[i]);
    for (const auto& e : g.edges)
        boost::add_edge(static_cast<size_t>(e.first), static_cast<size_t>(e.second), b);
    return b;
}

struct BoostCounter {
    std::uint64_t* count;
    template <class Map12, class Map21>
    bool operator()(const Map12&, const Map21&) const {
        ++*count;
        return true;
    }
};

bool count_match(int, node_id*, node_id*, void*) { return false; }

std::uint64_t ours_count(ARGraph_impl* query, ARGraph_impl* target) {
    VF2MonoState root(query, target, false);
    return static_cast<std::uint64_t>(match(&root, count_match, nullptr));
}

std::uint64_t boost_count(const BoostGraph& query, const BoostGraph& target,
                          const std::vector<BoostGraph::vertex_descriptor>& order) {
    std::uint64_t count = 0;
    boost::vf2_subgraph_mono(
        query, target, BoostCounter{&count}, order,
        boost::vertices_equivalent(boost::make_property_map_equivalent(
            boost::get(boost::vertex_name, query), boost::get(boost::vertex_name, target))));
    return count;
}

// Mean seconds per run of f over the given number of runs.
template <class F>
double time_per_run(int runs, F f) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; i++)
        f();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / runs;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    size_t mid = values.size() / 2;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(mid);
    std::nth_element(values.begin(), middle, values.end());
    double upper = values[mid];
    if (values.size() % 2 == 1)
        return upper;
    return (*std::max_element(values.begin(), middle) + upper) / 2;
}

// Whether the target has at least the query's nodes, edges and count of each
// label.
bool may_contain(const TextGraph& target, const TextGraph& query) {
    if (target.labels.size() < query.labels.size() || target.edges.size() < query.edges.size())
        return false;
    std::map<int, int> need;
    for (int label : query.labels)
        need[label]++;
    for (int label : target.labels) {
        auto it = need.find(label);
        if (it != need.end() && --it->second == 0)
            need.erase(it);
    }
    return need.empty();
}

struct SizeResult {
    std::vector<double> ours, boost, ratio;
    std::uint64_t matches = 0;
};

void run_database(const std::string& data_dir, const std::string& db, int runs) {
    LabelIds ids;
    std::vector<TextGraph> targets = read_graphs(data_dir + "/" + db + "_db.txt", ids);
    std::vector<std::unique_ptr<ARGraph_impl>> our_targets;
    std::vector<BoostGraph> boost_targets;
    for (TextGraph& t : targets) {
        our_targets.push_back(to_argraph(t));
        boost_targets.push_back(to_boost(t));
    }

    std::map<int, SizeResult> by_size;
    for (int edges : {4, 8, 12, 16}) {
        SizeResult& result = by_size[edges];
        for (int k = 0; k < 20; k++) {
            std::string path = data_dir + "/queries/" + db + "/q" + std::to_string(edges) + "_" +
                               std::to_string(k) + ".txt";
            std::vector<TextGraph> queries = read_graphs(path, ids);
            if (queries.size() != 1)
                fail(path + " must hold one graph");
            TextGraph& query = queries[0];
            auto our_query = to_argraph(query);
            our_query->SetNodeComparator(new LabelEqual);
            BoostGraph boost_query = to_boost(query);
            auto order = boost::vertex_order_by_mult(boost_query);

            for (size_t t = 0; t < targets.size(); t++) {
                if (!may_contain(targets[t], query))
                    continue;
                std::uint64_t ours = ours_count(our_query.get(), our_targets[t].get());
                std::uint64_t theirs = boost_count(boost_query, boost_targets[t], order);
                if (ours != theirs)
                    fail("match counts differ for " + path + " in graph " + std::to_string(t) +
                         ": " + std::to_string(ours) + " against Boost's " +
                         std::to_string(theirs));
                result.matches += ours;
                double our_time =
                    time_per_run(runs, [&] { ours_count(our_query.get(), our_targets[t].get()); });
                double boost_time = time_per_run(
                    runs, [&] { boost_count(boost_query, boost_targets[t], order); });
                result.ours.push_back(our_time);
                result.boost.push_back(boost_time);
                result.ratio.push_back(boost_time / our_time);
            }
        }
    }

    for (auto& entry : by_size) {
        SizeResult& r = entry.second;
        double ours = median(r.ours), theirs = median(r.boost);
        std::printf("%-16s %3d %8zu %12llu %12.3f %12.3f %10.2f %10.2f\n", db.c_str(), entry.first,
                    r.ours.size(), static_cast<unsigned long long>(r.matches), ours * 1e6,
                    theirs * 1e6, theirs / ours, median(r.ratio));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: matchlib_bench DATA_DIR [REPETITIONS]\n");
        return 2;
    }
    int runs = argc == 3 ? std::atoi(argv[2]) : 5;
    if (runs < 1)
        fail("REPETITIONS must be at least 1");
    std::printf("%-16s %3s %8s %12s %12s %12s %10s %10s\n", "database", "E", "pairs", "matches",
                "ours_us", "boost_us", "ratio", "pair_ratio");
    for (const char* db : {"molecules_small", "synth_10k"})
        run_database(argv[1], db, runs);
    return 0;
}
