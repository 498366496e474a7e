// Edge labels written as a suffix of an edge's second node number: read only
// when asked for, kept per edge, and matched by the search.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/verify/fast_search.h"
#include "engine/reader/compact_graph.h"
#include "engine/reader/edge_labels.h"
#include "engine/reader/graph_reader.h"

using omvik::CompactGraph;
using omvik::EdgeLabelIds;
using omvik::FastSearch;
using omvik::kNoEdgeLabel;
using omvik::ReadStop;

namespace {

// A query read learning its labels, then a target read against them.
struct ReadPair {
    // Shared by both readers, so a node label has the same id in query and target.
    LabelMap labels;
    EdgeLabelIds ids;
    MstlGraph query{0};
    // Copied from the query's reader, which lives only as long as the constructor.
    std::vector<omvik::LabelledEdge> query_labels;
    CompactGraph target;
    bool read = false;

    // Both readers are told how to treat edge labels before they read. The query has to be read
    // first, because the target's labels are looked up among the ids the query taught.
    ReadPair(const std::string& query_text, const std::string& target_text) {
        std::istringstream q(query_text), t(target_text);
        GraphReader_gff query_reader(labels, q);
        query_reader.learn_edge_labels(ids);
        GraphReader_gff target_reader(labels, t);
        target_reader.read_edge_labels_against(ids);
        // The && keeps that order and skips the target if the query could not be read.
        read = query_reader.readGraph(&query) && target_reader.readGraph(target);
        query_labels = query_reader.edge_labels();
    }

    // Runs the search and collects each match as a vector: position is the query node, value the
    // target node.
    std::vector<std::vector<node_id>> matches() {
        FastSearch search(query, &query_labels);
        std::vector<std::vector<node_id>> found;
        // Captures nothing and reaches the result through the data pointer. Returning false lets
        // the search go on to further matches.
        auto visit = [](int n, node_id*, node_id* c2, void* data) {
            static_cast<std::vector<std::vector<node_id>>*>(data)->emplace_back(c2, c2 + n);
            return false;
        };
        const int count = search.run(target, visit, &found);
        // The returned count has to agree with the number of calls to the visitor.
        EXPECT_EQ(static_cast<std::size_t>(count), found.size());
        return found;
    }
};

// One graph read into arrays, learning its edge labels.
struct LabelledRead {
    LabelMap labels;
    EdgeLabelIds ids;
    std::istringstream in;
    // Declared after labels and in, which it is built from: members are initialised in declaration
    // order.
    GraphReader_gff reader{labels, in};
    CompactGraph graph;
    bool read;

    explicit LabelledRead(const std::string& text) : in(text) {
        reader.learn_edge_labels(ids);
        read = reader.readGraph(graph);
    }
};

}  // namespace

TEST(EdgeLabelReading, KeepsEachEdgesLabelBesideItsNeighbourEntryAndLoop) {
    // The label is the raw token after the first ':', escapes and all.
    LabelledRead r("#g 3 C O N 4 0 1:= 2 1:%3A:x 1 1:ar 1 0\n");
    ASSERT_TRUE(r.read);
    const EdgeLabelIds& ids = r.ids;
    const CompactGraph& graph = r.graph;
    const int32_t double_bond = ids.find("="), escaped = ids.find("%3A:x"), ring = ids.find("ar");
    EXPECT_EQ(graph.adjacent, (std::vector<uint32_t>{1, 0, 2, 1}));
    // Runs parallel to adjacent, so an edge's label stands twice, once from each end.
    EXPECT_EQ(graph.edge_label, (std::vector<int32_t>{double_bond, double_bond, escaped, escaped}));
    // One entry per node, kNoEdgeLabel where the node has no labelled loop.
    EXPECT_EQ(graph.loop_label, (std::vector<int32_t>{kNoEdgeLabel, ring, kNoEdgeLabel}));
    EXPECT_EQ(r.reader.edge_labels_met(), 3u);
}

TEST(EdgeLabelReading, AReaderNotAskedForLabelsReadsTheBareNumbersAsTheConsolesDo) {
    LabelMap labels;
    std::istringstream labelled("#g 3 C O N 2 0 1:= 1 2:-\n"), plain("#g 3 C O N 2 0 1 1 2\n");
    GraphReader_gff a(labels, labelled), b(labels, plain);
    CompactGraph x, y;
    ASSERT_TRUE(a.readGraph(x));
    ASSERT_TRUE(b.readGraph(y));
    EXPECT_EQ(x.adjacent, y.adjacent);
    EXPECT_FALSE(x.has_edge_labels());
    EXPECT_TRUE(a.edge_labels().empty());
}

// Learning was asked for here, but no label came up, so the arrays are left out altogether.
TEST(EdgeLabelReading, AGraphWithoutLabelsHasNoLabelArrays) {
    LabelledRead r("#g 2 C O 1 0 1\n");
    ASSERT_TRUE(r.read);
    EXPECT_FALSE(r.graph.has_edge_labels());
}

TEST(EdgeLabelReading, OneEdgeWrittenAgainKeepsOneLabelAndTwoLabelsStopTheReader) {
    const struct {
        const char* text;
        ReadStop stop;  // none: read
        // For a clash this holds both end numbers and both labels, for an empty label the token as
        // written.
        const char* token;
    } cases[] = {
        {"#g 2 C O 2 0 1:= 1 0:=", ReadStop::none, ""},
        {"#g 2 C O 2 0 1:= 0 1", ReadStop::none, ""},
        {"#g 2 C O 2 0 1:= 1 0:-", ReadStop::edge_label_clash, "0 1' both '=' and '-"},
        {"#g 2 C O 2 0 1 0 1:", ReadStop::empty_edge_label, "1:"},
        {"#g 2 C O 1 0 0:", ReadStop::empty_edge_label, "0:"},
    };
    for (const auto& c : cases) {
        LabelledRead r(c.text);
        EXPECT_EQ(r.read, c.stop == ReadStop::none) << c.text;
        EXPECT_EQ(r.reader.last_stop(), c.stop) << c.text;
        if (c.stop != ReadStop::none) {
            EXPECT_EQ(r.reader.stop_token(), c.token) << c.text;
        }
    }
}

// Matches are counted as mappings, so symmetric ones count separately. In the cycle case the
// query's one "=" edge fits either of the target's two "=" edges, in two directions each, which
// makes 4. An unlabelled C-O fits both C nodes around the O, which makes 2.
TEST(EdgeLabelSearch, ALabelledQueryEdgeMeetsOnlyTheSameLabelAndAnUnlabelledOneAny) {
    const struct {
        const char* name;
        const char* query;
        const char* target;
        std::size_t matches;
    } cases[] = {
        {"same label", "#q 2 C O 1 0 1:=", "#t 3 C O C 2 0 1:= 2 1:-", 1},
        {"unlabelled query edge is any", "#q 2 C O 1 0 1", "#t 3 C O C 2 0 1:= 2 1:-", 2},
        {"label no target edge has", "#q 2 C O 1 0 1:#", "#t 3 C O C 2 0 1:= 2 1:-", 0},
        {"unlabelled target edge", "#q 2 C O 1 0 1:=", "#t 3 C O C 2 0 1:= 2 1", 1},
        {"target without any label", "#q 2 C O 1 0 1:=", "#t 2 C O 1 0 1", 0},
        {"label of an edge closing a cycle", "#q 3 C C C 3 0 1 1 2 2 0:=",
         "#t 3 C C C 3 0 1:= 1 2:= 2 0:-", 4},
        {"loop label", "#q 1 C 1 0 0:x", "#t 2 C C 2 0 0:x 1 1:y", 1},
        {"unlabelled query loop", "#q 1 C 1 0 0", "#t 2 C C 2 0 0:x 1 1:y", 2},
        {"loop label on an unlabelled loop", "#q 1 C 1 0 0:x", "#t 2 C C 3 0 0 1 1 0 1:x", 0},
    };
    for (const auto& c : cases) {
        ReadPair pair(c.query, c.target);
        ASSERT_TRUE(pair.read) << c.name;
        EXPECT_EQ(pair.matches().size(), c.matches) << c.name;
    }
}

namespace {

// A small graph as the generator makes it, and its text.
struct Drawn {
    std::vector<std::string> nodes;
    std::map<std::pair<int, int>, std::string> edges;  // smaller number first; "" unlabelled

    // Writes the reader's format: name, node count, labels, edge count, then the edges with
    // ":label" after the second number where there is one.
    std::string text(const std::string& name) const {
        std::string out = "#" + name + " " + std::to_string(nodes.size());
        for (const std::string& label : nodes) out += " " + label;
        // Taken from the map, so edges drawn more than once are counted once.
        out += " " + std::to_string(edges.size());
        for (const auto& [pair, label] : edges)
            out += " " + std::to_string(pair.first) + " " + std::to_string(pair.second) + (label.empty() ? "" : ":" + label);
        return out + "\n";
    }
};

using Count = std::mt19937::result_type;

// `edges` is the number of draws and so an upper limit on distinct edges. Both ends may be the
// same node, which makes a loop.
Drawn draw(std::mt19937& random, Count nodes, Count edges, Count edge_labels) {
    Drawn g;
    for (Count i = 0; i < nodes; ++i) g.nodes.push_back(random() % 2 ? "C" : "O");
    for (Count e = 0; e < edges; ++e) {
        int a = static_cast<int>(random() % nodes), b = static_cast<int>(random() % nodes);
        // With two edge labels this gives 0, 1 or 2, for unlabelled, "a" or "b".
        const int label = static_cast<int>(random() % (edge_labels + 1));
        // A repeated edge replaces the earlier label, so the text never gives one edge two labels,
        // which would stop the reader.
        g.edges[{std::min(a, b), std::max(a, b)}] = label == 0 ? "" : std::string(1, static_cast<char>('a' + label - 1));
    }
    return g;
}

// Every mapping by exhaustion: injective, node labels kept, every query edge
// and loop present with the query's label unless the query's has none.
std::set<std::vector<node_id>> every_match(const Drawn& query, const Drawn& target) {
    std::set<std::vector<node_id>> found;
    const std::size_t n = query.nodes.size(), m = target.nodes.size();
    std::vector<node_id> image(n);
    std::vector<char> used(m, 0);
    // Both query nodes must already have an image. A pair without a query edge fits anything, so
    // extra target edges do no harm.
    auto edge_fits = [&](int a, int b) {
        auto want = query.edges.find({std::min(a, b), std::max(a, b)});
        if (want == query.edges.end()) return true;
        const int x = image[static_cast<std::size_t>(a)], y = image[static_cast<std::size_t>(b)];
        auto have = target.edges.find({std::min(x, y), std::max(x, y)});
        return have != target.edges.end() && (want->second.empty() || want->second == have->second);
    };
    // Places query nodes in order of number and backtracks. The lambda receives itself as a
    // parameter because it cannot name itself in its own body.
    auto place = [&](auto& self, std::size_t k) -> void {
        if (k == n) {
            found.insert(image);
            return;
        }
        for (std::size_t t = 0; t < m; ++t) {
            if (used[t] || query.nodes[k] != target.nodes[t]) continue;
            image[k] = static_cast<node_id>(t);
            bool fits = true;
            // Includes j == k, which tests the loop on the new node. An edge is tested when the
            // later of its two ends is placed, the first moment both images are known.
            for (std::size_t j = 0; j <= k && fits; ++j) fits = edge_fits(static_cast<int>(j), static_cast<int>(k));
            if (!fits) continue;
            used[t] = 1;
            self(self, k + 1);
            // Frees the target node for the next branch; image[k] needs no reset, as it is
            // overwritten before it is read again.
            used[t] = 0;
        }
    };
    place(place, 0);
    return found;
}

}  // namespace

// Against exhaustion over thousands of tiny labelled graphs, fixed seed.
TEST(EdgeLabelSearch, FindsEveryMappingExhaustionFinds) {
    std::mt19937 random(20);
    for (int round = 0; round < 3000; ++round) {
        // Runs through 1, 2 and 3 edge labels in turn.
        const Count labels = 1 + static_cast<Count>(round) % 3;
        Drawn query = draw(random, 1 + random() % 4, 1 + random() % 5, labels);
        // Three to seven nodes against one to four in the query, so some queries are larger than
        // their target and must find nothing.
        Drawn target = draw(random, 3 + random() % 5, 3 + random() % 10, labels);
        ReadPair pair(query.text("q"), target.text("t"));
        ASSERT_TRUE(pair.read);
        std::vector<std::vector<node_id>> found = pair.matches();
        const std::set<std::vector<node_id>> distinct(found.begin(), found.end());
        // The set would hide a mapping reported twice, so the sizes are compared before the
        // contents.
        EXPECT_EQ(distinct.size(), found.size());
        ASSERT_EQ(distinct, every_match(query, target)) << "round " << round << "\n" << query.text("q") << target.text("t");
    }
}
