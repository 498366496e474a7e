// The dense search against the matching library's VF2 state: the whole
// sequence of matches on random console graphs, with nodes that exist only
// through an edge, target self-loops, isolated nodes, disconnected queries
// and queries larger than the target; the placing order on a table of
// queries; stopped runs as prefixes of full ones.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/verify/fast_search.h"
#include "engine/verify/omvk_match.h"

namespace {

using omvik::FastSearch;

const unsigned base_seed = 20261224;
const int case_count = 1500;

using Edge = std::pair<int, int>;

// A console graph as the reader leaves it: each edge stored both ways.
struct GraphSpec {
    std::vector<std::pair<int, int>> nodes;  // number, label
    std::vector<Edge> edges;

    MstlGraph build() const {
        MstlGraph g(0);
        for (const auto& node : nodes) g.insertNode(node.first, node.second);
        for (const Edge& e : edges) {
            g.insertEdge(e.first, e.second);
            g.insertEdge(e.second, e.first);
        }
        return g;
    }

    std::string describe() const {
        std::ostringstream os;
        os << "nodes";
        for (const auto& node : nodes) os << ' ' << node.first << ':' << node.second;
        os << "; edges";
        for (const Edge& e : edges) os << ' ' << e.first << '-' << e.second;
        return os.str();
    }
};

// One match: the target of each query node, by query dense index.
using Match = std::vector<node_id>;

struct Recorder {
    std::vector<Match> matches;
    std::size_t stop_after = 0;  // 0: never stop
    bool c1_ascending = true;

    static bool visit(int n, node_id* c1, node_id* c2, void* data) {
        auto* self = static_cast<Recorder*>(data);
        for (int i = 0; i < n; ++i)
            if (c1[i] != i) self->c1_ascending = false;
        self->matches.emplace_back(c2, c2 + n);
        return self->stop_after != 0 && self->matches.size() == self->stop_after;
    }
};

std::vector<Match> library_matches(MstlGraph& query, MstlGraph& target) {
    OMVKMatch::vnode_map_t query_map, target_map;
    std::unique_ptr<OMVKMatch::MstlARGraph> q(OMVKMatch::convertGraf(query, query_map));
    q->SetNodeComparator(new OMVKMatch::VIntegerComparator);
    std::unique_ptr<OMVKMatch::MstlARGraph> t(OMVKMatch::convertGraf(target, target_map));
    Recorder recorder;
    OMVKMatch::matchvf_monostate(q.get(), t.get(), &Recorder::visit, &recorder);
    return recorder.matches;
}

Recorder fast_matches(const MstlGraph& query, const MstlGraph& target, std::size_t stop_after = 0) {
    FastSearch search(query);
    Recorder recorder;
    recorder.stop_after = stop_after;
    int count = search.run(target, &Recorder::visit, &recorder, nullptr, nullptr);
    EXPECT_EQ(static_cast<std::size_t>(count), recorder.matches.size());
    return recorder;
}

// Whether each looped query node lands on a looped target node.
bool respects_loops(const MstlGraph& query, const MstlGraph& target, const Match& match) {
    std::vector<int> target_numbers;
    for (const auto& entry : target.nodes) target_numbers.push_back(entry.first);
    std::size_t i = 0;
    for (const auto& entry : query.nodes) {
        if (entry.second.out_neigh.count(entry.first)) {
            int image = target_numbers[match[i]];
            if (!target.nodes.at(image).out_neigh.count(image)) return false;
        }
        ++i;
    }
    return true;
}

// Nodes numbered from a few below 0; edges may name numbers past the
// declared ones, which the graph then holds with label -1.
GraphSpec random_graph(std::mt19937& rng, int size, int labels, double density, double loops) {
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };
    GraphSpec g;
    int low = -uniform(0, 2);
    for (int k = 0; k < size; ++k) g.nodes.emplace_back(low + k, uniform(0, labels - 1));
    int high = low + size - 1 + uniform(0, 2);
    for (int a = low; a <= high; ++a) {
        if (chance(loops)) g.edges.emplace_back(a, a);
        for (int b = a + 1; b <= high; ++b)
            if (chance(density)) g.edges.emplace_back(a, b);
    }
    return g;
}

// The query as a relabelled subset of the target's nodes and edges, so that
// it has at least one match; a few extra isolated nodes may come along.
GraphSpec planted_query(std::mt19937& rng, const GraphSpec& target) {
    auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };
    MstlGraph t = target.build();
    std::vector<std::pair<int, int>> picked;  // target number, label
    for (const auto& entry : t.nodes)
        if (chance(0.6)) picked.emplace_back(entry.first, entry.second.label);
    std::shuffle(picked.begin(), picked.end(), rng);
    GraphSpec q;
    std::vector<int> renumber;
    for (std::size_t k = 0; k < picked.size(); ++k) {
        q.nodes.emplace_back(static_cast<int>(k), picked[k].second);
        renumber.push_back(picked[k].first);
    }
    for (std::size_t a = 0; a < picked.size(); ++a)
        for (std::size_t b = a + 1; b < picked.size(); ++b)
            if (t.nodes.at(renumber[a]).out_neigh.count(renumber[b]) && chance(0.7))
                q.edges.emplace_back(static_cast<int>(a), static_cast<int>(b));
    return q;
}

struct RandomCase {
    GraphSpec query, target;
};

RandomCase random_case(unsigned seed, double query_loops) {
    std::mt19937 rng(seed);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int labels = uniform(1, 3);
    double density = std::vector<double>{0.15, 0.3, 0.5}[static_cast<std::size_t>(uniform(0, 2))];
    RandomCase c;
    c.target = random_graph(rng, uniform(0, 8), labels, density, 0.2);
    if (query_loops == 0 && uniform(0, 1) == 0)
        c.query = planted_query(rng, c.target);
    else
        c.query = random_graph(rng, uniform(0, 5), labels, density, query_loops);
    return c;
}

std::string describe(unsigned seed, const RandomCase& c) {
    return "seed " + std::to_string(seed) + "\nquery  " + c.query.describe() + "\ntarget " + c.target.describe();
}

TEST(FastSearch, ReportsTheLibrarysMatchesInItsOrderForLoopFreeQueries) {
    int with_matches = 0;
    for (int i = 0; i < case_count; ++i) {
        unsigned seed = base_seed + static_cast<unsigned>(i);
        RandomCase c = random_case(seed, 0);
        MstlGraph query = c.query.build(), target = c.target.build();
        std::vector<Match> expected = library_matches(query, target);
        Recorder got = fast_matches(query, target);
        ASSERT_EQ(got.matches, expected) << describe(seed, c);
        ASSERT_TRUE(got.c1_ascending) << describe(seed, c);
        with_matches += !expected.empty();
    }
    // The planted half must not all have degenerated to empty searches.
    EXPECT_GT(with_matches, case_count / 3);
}

TEST(FastSearch, SendsLoopedQueryNodesOnlyToLoopedTargetNodes) {
    for (int i = 0; i < case_count; ++i) {
        unsigned seed = base_seed + 100000 + static_cast<unsigned>(i);
        RandomCase c = random_case(seed, 0.3);
        MstlGraph query = c.query.build(), target = c.target.build();
        std::vector<Match> expected;
        // The query without its loops, through the library, then the
        // mappings that keep them. A node that exists only through its loop
        // stays, as the reader would have made it.
        GraphSpec loop_free = c.query;
        for (const auto& entry : query.nodes)
            if (entry.second.label == -1) loop_free.nodes.emplace_back(entry.first, -1);
        loop_free.edges.erase(std::remove_if(loop_free.edges.begin(), loop_free.edges.end(),
                                             [](const Edge& e) { return e.first == e.second; }),
                              loop_free.edges.end());
        MstlGraph stripped = loop_free.build();
        for (const Match& m : library_matches(stripped, target))
            if (respects_loops(query, target, m)) expected.push_back(m);
        ASSERT_EQ(fast_matches(query, target).matches, expected) << describe(seed, c);
    }
}

TEST(FastSearch, AStoppedRunReportsAPrefixOfTheFullOne) {
    int stopped = 0;
    for (int i = 0; i < 300; ++i) {
        unsigned seed = base_seed + 200000 + static_cast<unsigned>(i);
        RandomCase c = random_case(seed, 0);
        MstlGraph query = c.query.build(), target = c.target.build();
        std::vector<Match> full = fast_matches(query, target).matches;
        if (full.size() < 2) continue;
        std::size_t k = 1 + static_cast<std::size_t>(seed) % (full.size() - 1);
        std::vector<Match> first = fast_matches(query, target, k).matches;
        ASSERT_EQ(first, std::vector<Match>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(k)))
            << describe(seed, c);
        ++stopped;
    }
    EXPECT_GT(stopped, 0);
}

TEST(FastSearch, AnInterruptEndsTheSearch) {
    // A 12-node clique into a 12-node clique: 12! matches, far more than
    // one interrupt interval. The visitor's own stop, far later, keeps an
    // ignored interrupt from running them all.
    GraphSpec clique;
    for (int a = 0; a < 12; ++a) {
        clique.nodes.emplace_back(a, 0);
        for (int b = a + 1; b < 12; ++b) clique.edges.emplace_back(a, b);
    }
    MstlGraph g = clique.build();
    FastSearch search(g);
    Recorder recorder;
    recorder.stop_after = 200000;
    int asked = 0;
    int count = search.run(g, &Recorder::visit, &recorder,
                           [](void* data) { return ++*static_cast<int*>(data) == 3; }, &asked);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(static_cast<std::size_t>(count), recorder.matches.size());
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 200000);
}

struct OrderCase {
    const char* name;
    GraphSpec query;
    std::vector<uint32_t> order;
};

TEST(FastSearch, PlacesNeighboursOfPlacedNodesFirstLowestNumberFirst) {
    const OrderCase cases[] = {
        // Not breadth first: 1 joins through 3 before 4, a neighbour of 0.
        {"tree", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{0, 3}, {0, 4}, {1, 3}, {2, 4}}}, {0, 3, 1, 4, 2}},
        {"path", {{{0, 0}, {1, 0}, {2, 0}}, {{2, 1}, {1, 0}}}, {0, 1, 2}},
        {"two components", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 2}, {1, 3}}}, {0, 2, 1, 3}},
        {"isolated first node", {{{0, 0}, {1, 0}, {2, 0}}, {{1, 2}}}, {0, 1, 2}},
        {"isolated last node", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{0, 2}, {2, 1}}}, {0, 2, 1, 3}},
        // Dense indices -1 -> 0, 0 -> 1, 1 -> 2, 7 -> 3.
        {"undeclared ends", {{{0, 0}, {1, 0}}, {{1, -1}, {0, 7}}}, {0, 2, 1, 3}},
        {"empty", {{}, {}}, {}},
    };
    for (const OrderCase& c : cases) {
        MstlGraph g = c.query.build();
        EXPECT_EQ(FastSearch(g).order(), c.order) << c.name;
    }
}

struct EdgeCase {
    const char* name;
    GraphSpec query, target;
    std::vector<Match> matches;
};

TEST(FastSearch, EdgeCases) {
    const EdgeCase cases[] = {
        {"empty query, empty target: one empty match", {{}, {}}, {{}, {}}, {Match{}}},
        {"empty query matches once", {{}, {}}, {{{0, 1}}, {}}, {Match{}}},
        {"query larger than target", {{{0, 1}, {1, 1}}, {}}, {{{0, 1}}, {}}, {}},
        {"no node of the label", {{{0, 2}}, {}}, {{{0, 1}, {1, 1}}, {}}, {}},
        {"edge-created nodes match by label -1", {{{0, 1}}, {{0, 5}}}, {{{0, 1}, {1, 0}}, {{0, 9}, {1, 0}}},
         {Match{0, 2}}},
        {"target self-loop is not a neighbour", {{{0, 1}, {1, 1}}, {{0, 1}}}, {{{0, 1}, {1, 2}}, {{0, 0}, {0, 1}}}, {}},
        {"looped query node needs a looped target node", {{{0, 1}}, {{0, 0}}}, {{{0, 1}, {1, 1}}, {{1, 1}}},
         {Match{1}}},
    };
    for (const EdgeCase& c : cases) {
        MstlGraph query = c.query.build(), target = c.target.build();
        EXPECT_EQ(fast_matches(query, target).matches, c.matches) << c.name;
    }
}

// A star: centre 0 with the given label, then one leaf per entry of
// `leaves`, numbered from 1, with that label.
GraphSpec star(int centre, const std::vector<int>& leaves) {
    GraphSpec g;
    g.nodes.emplace_back(0, centre);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        int number = static_cast<int>(i) + 1;
        g.nodes.emplace_back(number, leaves[i]);
        g.edges.emplace_back(0, number);
    }
    return g;
}

Match identity(std::size_t n) {
    Match m;
    for (std::size_t i = 0; i < n; ++i) m.push_back(static_cast<node_id>(i));
    return m;
}

TEST(FastSearch, CountsNeighboursOfOnlySomeLabelsAndOnlySoFarWithoutLosingMatches) {
    // Neighbours are counted for the first eight labels of the query, up to
    // 127 of each: labels past those and neighbours past the cap must
    // neither reject a true image nor spill into another label's count.
    const std::vector<int> nine_labels = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<int> nine_labels_and_a_repeat = nine_labels;
    nine_labels_and_a_repeat.push_back(9);
    std::vector<int> many_alike(128, 1), many_alike_and_one(128, 1);
    many_alike_and_one.push_back(2);

    struct CountCase {
        const char* name;
        GraphSpec query, target;
        std::size_t stop_after;  // 0: every match
        std::vector<Match> matches;
    };
    const CountCase cases[] = {
        {"ten labels", star(0, nine_labels), star(0, nine_labels_and_a_repeat), 0,
         {Match{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, Match{0, 1, 2, 3, 4, 5, 6, 7, 8, 10}}},
        // 128! matches: the first, leaves onto leaves in ascending order.
        {"128 neighbours of one label", star(0, many_alike), star(0, many_alike_and_one), 1, {identity(129)}},
        // An index's dictionary may give labels any 32-bit id.
        {"labels at the ends of the id range", star(INT32_MAX, {INT32_MIN, -1}), star(INT32_MAX, {-1, INT32_MIN, 7}), 0,
         {Match{0, 2, 1}}},
    };
    for (const CountCase& c : cases) {
        MstlGraph query = c.query.build(), target = c.target.build();
        EXPECT_EQ(fast_matches(query, target, c.stop_after).matches, c.matches) << c.name;
    }
}

}  // namespace
