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

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "argedit.h"
#include "argraph.h"
#include "match.h"
#include "pair_bench.h"
#include "vf2_mono_state.h"

namespace {

using namespace omvik::bench;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "matchlib_bench: %s\n", message.c_str());
    std::exit(2);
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

bool count_match(int, node_id*, node_id*, void*) { return false; }

std::uint64_t ours_count(ARGraph_impl* query, ARGraph_impl* target) {
    VF2MonoState root(query, target, false);
    return static_cast<std::uint64_t>(match(&root, count_match, nullptr));
}

struct SizeResult {
    std::vector<double> ours, boost, ratio;
    std::uint64_t matches = 0;
};

void run_database(const std::string& data_dir, const std::string& db, int runs) {
    LabelIds ids;
    std::vector<TextGraph> targets;
    std::string problem;
    if (!read_graphs(data_dir + "/" + db + "_db.txt", ids, targets, problem))
        fail(problem);
    std::vector<std::unique_ptr<ARGraph_impl>> our_targets;
    std::vector<BoostGraph> boost_targets;
    for (TextGraph& t : targets) {
        our_targets.push_back(to_argraph(t));
        boost_targets.push_back(to_boost(t));
    }

    std::map<int, SizeResult> by_size;
    for (int edges : {4, 8, 12, 16}) {
        SizeResult& result = by_size[edges];
        for (const std::string& path : query_paths(data_dir, db, "q" + std::to_string(edges))) {
            std::vector<TextGraph> queries;
            if (!read_graphs(path, ids, queries, problem))
                fail(problem);
            if (queries.size() != 1)
                fail(path + " must hold one graph");
            TextGraph& query = queries[0];
            auto our_query = to_argraph(query);
            our_query->SetNodeComparator(new LabelEqual);
            BoostQuery boost_query(query);

            for (size_t t = 0; t < targets.size(); t++) {
                if (!may_contain(targets[t], query))
                    continue;
                std::uint64_t ours = ours_count(our_query.get(), our_targets[t].get());
                std::uint64_t theirs = boost_count(boost_query, boost_targets[t]);
                if (ours != theirs)
                    fail("match counts differ for " + path + " in graph " + std::to_string(t) +
                         ": " + std::to_string(ours) + " against Boost's " +
                         std::to_string(theirs));
                result.matches += ours;
                double our_time =
                    time_per_run(runs, [&] { ours_count(our_query.get(), our_targets[t].get()); });
                double boost_time =
                    time_per_run(runs, [&] { boost_count(boost_query, boost_targets[t]); });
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
    for (const char* db : sample_databases)
        run_database(argv[1], db, runs);
    return 0;
}
