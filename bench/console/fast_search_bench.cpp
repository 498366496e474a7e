// Time per (query, graph) pair of the dense search and of the matching
// library's VF2 state, each over every graph of a database, the target's
// conversion included as a verification pays it:
//   fast_search_bench <db> <query file>...
// prints per query the microseconds per pair of both and the match counts,
// then the medians per query size (node count) and per query family (the
// file name up to its last '_', as q4_0.txt).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/reader/graph_reader.h"
#include "engine/verify/fast_search.h"
#include "engine/verify/omvk_match.h"

namespace {

// Returning false lets the search go on to the next match, so that all are counted. `data` must
// point at a long, as both engines' calls below pass.
bool count_match(int, node_id*, node_id*, void* data) {
    ++*static_cast<long*>(data);
    return false;
}

using Clock = std::chrono::steady_clock;

// The double-based duration keeps fractions of a microsecond.
double micros_since(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's list keeps its order. The list must hold a value, since an
// empty one would be read out of bounds. For {1, 2, 4, 10}, m is 2 and the result is (2 + 4) / 2 =
// 3.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fast_search_bench <db> <query file>...\n");
        return 2;
    }
    // Shared by the database and all queries, so that equal labels compare equal across them.
    LabelMap labels;
    std::vector<std::unique_ptr<MstlGraph>> graphs;
    {
        std::ifstream db(argv[1]);
        GraphReader_gff reader(labels, db);
        for (;;) {
            // Each graph is numbered by its position. The one made for the failing read at the end
            // is dropped.
            auto graph = std::make_unique<MstlGraph>(static_cast<int>(graphs.size()));
            if (!reader.readGraph(graph.get())) break;
            graphs.push_back(std::move(graph));
        }
    }
    if (graphs.empty()) {
        std::fprintf(stderr, "fast_search_bench: %s: no graph read\n", argv[1]);
        return 2;
    }
    const double pairs = static_cast<double>(graphs.size());
    const int rounds = 3;  // the fastest of three rounds, against noise

    std::map<std::size_t, std::vector<double>> fast_by_size, library_by_size, ratio_by_size;
    std::map<std::string, std::vector<double>> fast_by_family, library_by_family, ratio_by_family;
    std::printf("query\tnodes\tfast_us\tlibrary_us\tspeedup\tfast_matches\tlibrary_matches\n");
    for (int a = 2; a < argc; ++a) {
        std::ifstream query_stream(argv[a]);
        MstlGraph query(0);
        if (!GraphReader_gff(labels, query_stream).readGraph(&query)) {
            std::fprintf(stderr, "fast_search_bench: %s: no graph read\n", argv[a]);
            continue;
        }
        // Larger than any real time, so the first round always replaces it. The two minima may
        // come from different rounds.
        double fast_best = 1e300, library_best = 1e300;
        long fast_count = 0, library_count = 0;
        for (int round = 0; round < rounds; ++round) {
            // Reset in each round, so the count printed is that of one pass over the database and
            // not three times it.
            fast_count = 0;
            Clock::time_point start = Clock::now();
            // Built after the clock starts: the preparation of the query is timed too, and shared
            // out over all pairs.
            omvik::FastSearch search(query);
            for (auto& graph : graphs) search.run(*graph, &count_match, &fast_count);
            fast_best = std::min(fast_best, micros_since(start));

            library_count = 0;
            start = Clock::now();
            OMVKMatch::vnode_map_t query_map;
            std::unique_ptr<OMVKMatch::MstlARGraph> pattern(OMVKMatch::convertGraf(query, query_map));
            pattern->SetNodeComparator(new OMVKMatch::VIntegerComparator);
            // Each target is converted anew in every round and freed before the next one, which
            // keeps the conversion in the library's time.
            for (auto& graph : graphs) {
                OMVKMatch::vnode_map_t map;
                std::unique_ptr<OMVKMatch::MstlARGraph> target(OMVKMatch::convertGraf(*graph, map));
                OMVKMatch::matchvf_monostate(pattern.get(), target.get(), &count_match, &library_count);
            }
            library_best = std::min(library_best, micros_since(start));
        }
        // With 200 graphs, a best round of 500 us gives 2.5 us per pair.
        double fast_us = fast_best / pairs, library_us = library_best / pairs;
        std::printf("%s\t%zu\t%.3f\t%.3f\t%.2f\t%ld\t%ld\n", argv[a], query.nodes.size(), fast_us, library_us,
                    library_us / fast_us, fast_count, library_count);
        fast_by_size[query.nodes.size()].push_back(fast_us);
        library_by_size[query.nodes.size()].push_back(library_us);
        ratio_by_size[query.nodes.size()].push_back(library_us / fast_us);
        std::string name = argv[a];
        // Without a '/', find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
        // name.
        name = name.substr(name.find_last_of('/') + 1);
        // "queries/q4_0.txt" has become "q4_0.txt" and gives "q4". A name without '_' is its own
        // family, extension included.
        std::string family = name.substr(0, name.find_last_of('_'));
        fast_by_family[family].push_back(fast_us);
        library_by_family[family].push_back(library_us);
        ratio_by_family[family].push_back(library_us / fast_us);
    }
    std::printf("\nnodes\tqueries\tmedian_fast_us\tmedian_library_us\tmedian_speedup\n");
    // The three maps are filled together under the same keys, so these lookups find a list with at
    // least one value. The speedup is the median of the ratios, not the ratio of the medians: fast
    // times 1, 2, 3 against library times 9, 2, 6 give ratios 9, 1, 2 and so 2, where the medians
    // alone would give 6 / 2 = 3.
    for (const auto& entry : fast_by_size)
        std::printf("%zu\t%zu\t%.3f\t%.3f\t%.2f\n", entry.first, entry.second.size(), median(entry.second),
                    median(library_by_size[entry.first]), median(ratio_by_size[entry.first]));
    std::printf("\nfamily\tqueries\tmedian_fast_us\tmedian_library_us\tmedian_speedup\n");
    // Families come in string order, so q12 is printed before q4.
    for (const auto& entry : fast_by_family)
        std::printf("%s\t%zu\t%.3f\t%.3f\t%.2f\n", entry.first.c_str(), entry.second.size(), median(entry.second),
                    median(library_by_family[entry.first]), median(ratio_by_family[entry.first]));
    return 0;
}
