// Times the dense search alone, per (query, database graph) pair, against
// Boost.Graph's vf2_subgraph_mono and the matching library's VF2 state, on
// the pairs a label index would pass on, as the query path runs it: every
// graph already in the form each engine reads, built outside the timed
// region (for the dense search the arrays the reader fills).
//
// Usage: search_pair_bench DATA_DIR [REPETITIONS]
//   DATA_DIR holds <db>_db.txt and queries/<db>/<family>_<k>.txt for the
//   databases molecules_small and synth_10k, the families q4, q8, q12, q16
//   (by edge count) and qnode (one node).
//
// Each engine runs REPETITIONS times per pair; the per-pair time is the mean
// of those runs, and the three match counts must agree. Prints, per database
// and family, the median per-pair times, Boost's median over ours, the median
// of the per-pair ratios, and the library's median over ours.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/pair_bench.h"
#include "engine/reader/compact_graph.h"
#include "engine/reader/graph_reader.h"
#include "engine/verify/fast_search.h"
#include "engine/verify/omvk_match.h"

namespace {

using namespace omvik::bench;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "search_pair_bench: %s\n", message.c_str());
    std::exit(2);
}

bool count_match(int, node_id*, node_id*, void* data) {
    ++*static_cast<std::uint64_t*>(data);
    return false;
}

// One database in the three engines' forms, graph i the same in each.
struct Database {
    LabelIds text_labels;
    LabelMap console_labels;
    std::vector<TextGraph> text;
    std::vector<BoostGraph> boost;
    std::vector<std::unique_ptr<MstlGraph>> console;
    std::vector<OMVKMatch::vnode_map_t> library_maps;
    std::vector<std::unique_ptr<OMVKMatch::MstlARGraph>> library;
    std::vector<omvik::CompactGraph> compact;

    explicit Database(const std::string& path) {
        std::string problem;
        if (!read_graphs(path, text_labels, text, problem)) fail(problem);
        for (const TextGraph& g : text) boost.push_back(to_boost(g));

        std::ifstream in(path);
        GraphReader_gff reader(console_labels, in);
        for (;;) {
            auto graph = std::make_unique<MstlGraph>(static_cast<int>(console.size()));
            if (!reader.readGraph(graph.get())) break;
            console.push_back(std::move(graph));
        }
        if (console.size() != text.size()) fail(path + ": the two readers disagree on the graph count");
        library_maps.resize(console.size());
        compact.resize(console.size());
        for (std::size_t i = 0; i < console.size(); ++i) {
            library.emplace_back(OMVKMatch::convertGraf(*console[i], library_maps[i]));
            omvik::compact_graph_of(*console[i], compact[i]);
        }
    }
};

// One query in the three engines' forms.
struct Query {
    TextGraph text;
    std::unique_ptr<BoostQuery> boost;
    MstlGraph console{0};
    OMVKMatch::vnode_map_t library_map;
    std::unique_ptr<OMVKMatch::MstlARGraph> library;

    Query(const std::string& path, Database& db) {
        std::vector<TextGraph> graphs;
        std::string problem;
        if (!read_graphs(path, db.text_labels, graphs, problem)) fail(problem);
        if (graphs.size() != 1) fail(path + " must hold one graph");
        text = graphs[0];
        boost = std::make_unique<BoostQuery>(text);
        std::ifstream in(path);
        if (!GraphReader_gff(db.console_labels, in).readGraph(&console)) fail(path + ": no graph read");
        library.reset(OMVKMatch::convertGraf(console, library_map));
        library->SetNodeComparator(new OMVKMatch::VIntegerComparator);
    }
};

struct FamilyResult {
    std::vector<double> fast, library, boost, pair_ratio;
    std::uint64_t matches = 0;
};

void run_database(const std::string& data_dir, const std::string& name, int runs) {
    Database db(data_dir + "/" + name + "_db.txt");
    for (const char* family : {"q4", "q8", "q12", "q16", "qnode"}) {
        FamilyResult result;
        for (const std::string& path : query_paths(data_dir, name, family)) {
            Query query(path, db);
            omvik::FastSearch search(query.console);
            for (std::size_t t = 0; t < db.text.size(); ++t) {
                if (!may_contain(db.text[t], query.text)) continue;
                std::uint64_t fast = 0, library = 0;
                search.run(db.compact[t], &count_match, &fast);
                OMVKMatch::matchvf_monostate(query.library.get(), db.library[t].get(), &count_match, &library);
                std::uint64_t boost = boost_count(*query.boost, db.boost[t]);
                if (fast != boost || library != boost)
                    fail("match counts differ for " + path + " in graph " + std::to_string(t) + ": " +
                         std::to_string(fast) + " dense, " + std::to_string(library) + " library, " +
                         std::to_string(boost) + " Boost");
                result.matches += fast;

                std::uint64_t ignored = 0;
                double fast_time = time_per_run(runs, [&] { search.run(db.compact[t], &count_match, &ignored); });
                double library_time = time_per_run(runs, [&] {
                    OMVKMatch::matchvf_monostate(query.library.get(), db.library[t].get(), &count_match, &ignored);
                });
                double boost_time = time_per_run(runs, [&] { boost_count(*query.boost, db.boost[t]); });
                result.fast.push_back(fast_time);
                result.library.push_back(library_time);
                result.boost.push_back(boost_time);
                result.pair_ratio.push_back(boost_time / fast_time);
            }
        }
        double fast = median(result.fast), library = median(result.library), boost = median(result.boost);
        std::printf("%-16s %-6s %8zu %10llu %9.3f %11.3f %9.3f %11.2f %10.2f %13.2f\n", name.c_str(), family,
                    result.fast.size(), static_cast<unsigned long long>(result.matches), fast * 1e6, library * 1e6,
                    boost * 1e6, boost / fast, median(result.pair_ratio), library / fast);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: search_pair_bench DATA_DIR [REPETITIONS]\n");
        return 2;
    }
    int runs = argc == 3 ? std::atoi(argv[2]) : 5;
    if (runs < 1) fail("REPETITIONS must be at least 1");
    std::printf("%-16s %-6s %8s %10s %9s %11s %9s %11s %10s %13s\n", "database", "family", "pairs", "matches",
                "fast_us", "library_us", "boost_us", "boost/fast", "pair_ratio", "library/fast");
    for (const char* db : sample_databases) run_database(argv[1], db, runs);
    return 0;
}
