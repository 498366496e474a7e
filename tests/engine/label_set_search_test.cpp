// Query nodes that accept a set of labels: the filter through the index
// keeps every graph that holds a match and counts a path through sets over
// all the label paths it stands for; the dense search lands a set's node on
// any label of the set. The model: a set query's matches are those of its
// plain queries, one per choice of a label for each set node, together.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/indexing/index_build.h"
#include "engine/paths/counting_listeners.h"
#include "engine/paths/graph_visitor.h"
#include "engine/query/candidate_search.h"
#include "engine/query/label_sets.h"
#include "engine/query/mapped_index.h"
#include "engine/verify/fast_search.h"
#include "tests/support/test_support.h"

using omvik::LabelSets;
using namespace testing_support;

namespace {

// A database of `text`, indexed and loaded as a query loads it, with every
// graph read for the search.
class IndexedDatabase {
public:
    explicit IndexedDatabase(const std::string& text) {
        {
            LabelMap build_labels;
            std::istringstream in(text);
            GraphReader_gff reader(build_labels, in);
            OCPTree built;
            EXPECT_FALSE((omvik::index_graphs<OCPTree, MstlGAllPathListener, MstlGraphVisitor>(reader, built,
                                                                                              [](int32_t) {})));
            EXPECT_FALSE(omvik::write_index_file(dir_.file("db.txt.index"), build_labels, built));
        }
        EXPECT_EQ(index.load(dir_.file("db.txt.index"), labels, tree).outcome, omvik::MappedIndex::Outcome::loaded);
        std::istringstream in(text);
        GraphReader_gff reader(labels, in);
        for (;;) {
            auto graph = std::make_unique<MstlGraph>(static_cast<int>(graphs.size()));
            if (!reader.readGraph(graph.get())) break;
            graphs.push_back(std::move(graph));
        }
    }

    int label(const char* text) { return labels.getLabel(text); }

    std::vector<int32_t> candidates(MstlGraph& query, const LabelSets* sets) {
        OCPTree query_tree;
        omvik::build_query_tree(query, query_tree);
        query_tree.label_sets = sets;
        return omvik::find_candidate_list(query_tree, &index, tree);
    }

    LabelMap labels;
    std::vector<std::unique_ptr<MstlGraph>> graphs;

private:
    TempDir dir_;
    omvik::MappedIndex index;
    OCPTree tree;
};

// A query graph: node i labelled labels[i], each edge both ways.
MstlGraph query_graph(const std::vector<int>& labels, const std::vector<std::pair<int, int>>& edges) {
    MstlGraph graph(0);
    for (int label : labels) graph.insertNode(label);
    for (const auto& [a, b] : edges) {
        graph.insertEdge(a, b);
        graph.insertEdge(b, a);
    }
    return graph;
}

int match_count(const MstlGraph& query, const LabelSets* sets, const MstlGraph& target) {
    omvik::FastSearch search(query, nullptr, sets);
    return search.run(target, [](int, node_id*, node_id*, void*) { return false; }, nullptr);
}

}  // namespace

TEST(LabelSets, GiveOneLabelPerSetAndAcceptItsLabelsAlone) {
    LabelSets sets;
    const int32_t ab = sets.label_of({2, 1, 2});
    EXPECT_EQ(sets.label_of({1, 2}), ab);
    const int32_t bc = sets.label_of({2, 3});
    EXPECT_NE(bc, ab);
    EXPECT_EQ(sets.ids(ab), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(sets.is_set(ab));
    EXPECT_FALSE(sets.is_set(0));
    EXPECT_FALSE(sets.is_set(-1));  // a node an edge created
    EXPECT_TRUE(sets.accepts(ab, 1) && sets.accepts(ab, 2) && !sets.accepts(ab, 3));
    EXPECT_TRUE(sets.accepts(3, 3) && !sets.accepts(3, 2));
}

TEST(LabelSetFilter, SumsThePathsASetStandsForAndKeepsAPathFoundUnderAnyPartner) {
    // A-B twice in graph 0, A-B and C-B in graph 1 (a set {A,C} finds its
    // path twice there, once through each label), once in graph 2, graph 3
    // holds the labels apart, and graph 4 has C-B but no B-D.
    IndexedDatabase db(graph_text("two_A", {"A", "B", "A"}, {{0, 1}, {1, 2}}) +
                       graph_text("A_and_C", {"A", "B", "C"}, {{0, 1}, {1, 2}}) +
                       graph_text("one", {"A", "B", "D"}, {{0, 1}, {1, 2}}) +
                       graph_text("apart", {"A", "C", "B"}, {{0, 1}}) +
                       graph_text("C_B", {"C", "B", "D"}, {{0, 1}}));
    LabelSets sets;
    const int a_or_c = sets.label_of({db.label("A"), db.label("C")});
    const int b = db.label("B"), d = db.label("D");
    struct Case {
        const char* what;
        MstlGraph query;
        std::vector<int32_t> candidates;
    };
    const Case cases[] = {
        {"a set node and a plain one", query_graph({a_or_c, b}, {{0, 1}}), {0, 1, 2, 4}},
        {"two set nodes about one", query_graph({a_or_c, b, a_or_c}, {{0, 1}, {1, 2}}), {0, 1}},
        // Under A the path goes on to D, under C it does not: not found under
        // one partner is no missing path.
        {"a path on past the set", query_graph({a_or_c, b, d}, {{0, 1}, {1, 2}}), {2}},
        {"a set whose path no graph holds", query_graph({a_or_c, d}, {{0, 1}}), {}},
    };
    for (const Case& c : cases) {
        MstlGraph query = c.query;
        EXPECT_EQ(db.candidates(query, &sets), c.candidates) << c.what;
        for (std::size_t g = 0; g < db.graphs.size(); ++g) {
            const bool candidate = std::count(c.candidates.begin(), c.candidates.end(), static_cast<int32_t>(g)) > 0;
            if (!candidate) {
                EXPECT_EQ(match_count(query, &sets, *db.graphs[g]), 0) << c.what << ", graph " << g;
            }
        }
    }
}

TEST(LabelSetSearch, FindsTheMatchesOfEveryChoiceOfLabelsAndTheFilterKeepsTheirGraphs) {
    // Random graphs over A..D and random connected queries whose nodes take
    // a label or one of three sets, against their plain queries.
    const unsigned seed = 20270101;
    std::mt19937 random(seed);
    std::string text;
    for (int g = 0; g < 60; ++g) {
        const int nodes = std::uniform_int_distribution<int>(1, 9)(random);
        std::vector<std::string> labels;
        for (int n = 0; n < nodes; ++n) labels.push_back(std::string(1, "ABCD"[random() % 4]));
        std::vector<std::pair<int, int>> edges;
        for (int n = 1; n < nodes; ++n) edges.push_back({std::uniform_int_distribution<int>(0, n - 1)(random), n});
        for (int extra = nodes / 2; extra > 0; --extra) {
            std::uniform_int_distribution<int> any_node(0, nodes - 1);
            const int u = any_node(random), v = any_node(random);
            if (u != v) edges.push_back({std::min(u, v), std::max(u, v)});
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        text += graph_text("g" + std::to_string(g), labels, edges);
    }
    IndexedDatabase db(text);
    const std::vector<int> plain = {db.label("A"), db.label("B"), db.label("C"), db.label("D")};
    LabelSets sets;
    const std::vector<int> set_labels = {sets.label_of({plain[0], plain[1]}), sets.label_of({plain[1], plain[2], plain[3]}),
                                         sets.label_of({plain[0], plain[3]})};
    for (int q = 0; q < 200; ++q) {
        const int nodes = std::uniform_int_distribution<int>(1, 4)(random);
        std::vector<int> labels;
        for (int n = 0; n < nodes; ++n)
            labels.push_back(random() % 2 ? plain[random() % 4] : set_labels[random() % set_labels.size()]);
        std::vector<std::pair<int, int>> edges;
        for (int n = 1; n < nodes; ++n) edges.push_back({std::uniform_int_distribution<int>(0, n - 1)(random), n});
        MstlGraph query = query_graph(labels, edges);
        // Every plain query the set query stands for.
        std::vector<std::vector<int>> choices = {{}};
        for (int label : labels) {
            std::vector<std::vector<int>> longer;
            for (const std::vector<int>& choice : choices)
                for (int id : sets.is_set(label) ? sets.ids(label) : std::vector<int32_t>{label}) {
                    longer.push_back(choice);
                    longer.back().push_back(id);
                }
            choices = std::move(longer);
        }
        const std::vector<int32_t> candidates = db.candidates(query, &sets);
        for (std::size_t g = 0; g < db.graphs.size(); ++g) {
            int expected = 0;
            for (const std::vector<int>& choice : choices)
                expected += match_count(query_graph(choice, edges), nullptr, *db.graphs[g]);
            EXPECT_EQ(match_count(query, &sets, *db.graphs[g]), expected) << "seed " << seed << ", query " << q
                                                                          << ", graph " << g;
            if (expected > 0) {
                EXPECT_TRUE(std::binary_search(candidates.begin(), candidates.end(), static_cast<int32_t>(g)))
                    << "seed " << seed << ", query " << q << ", graph " << g;
            }
        }
    }
}
