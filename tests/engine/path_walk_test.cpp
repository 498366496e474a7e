// The path visitor, the two listeners, the path tree and the shortcut that
// counts identical walks once.

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "engine/indexing/build_driver.h"
#include "engine/paths/graph_visitor.h"
#include "engine/paths/index_streams.h"
#include "engine/paths/simple_path_counter.h"
#include "engine/reader/dense_graph.h"

namespace {

// Records the callbacks as text: "s0 d1 f1 f0" (start, discover, finish + node number).
class RecordingListener final : public MstlGPathListener {
public:
    std::string calls;
    // The copy starts with an empty record; calls made so far are not carried over.
    RecordingListener* clone() override { return new RecordingListener; }
    void start_vertex(MstlGNode& node) override { add('s', node); }
    void discover_vertex(MstlGNode& node) override { add('d', node); }
    void finish_vertex(MstlGNode& node) override { add('f', node); }

private:
    // Writes the label and not the node's number. The two agree in graphs made by undirected,
    // while a node that exists only through an edge shows up as -1.
    void add(char what, MstlGNode& node) {
        if (!calls.empty()) calls += ' ';
        calls += what + std::to_string(node.label);
    }
};

// A graph whose node i has label i; edges stored in both directions.
MstlGraph undirected(int nodes, std::initializer_list<std::pair<int, int>> edges) {
    // Nodes get their numbers in order of insertion, starting at 0 in an empty graph, which is
    // what makes label and number equal. All nodes go in before the first edge, so no edge has to
    // create an end without a label.
    MstlGraph graph(0);
    for (int i = 0; i < nodes; ++i) graph.insertNode(i);
    for (auto [a, b] : edges) {
        graph.insertEdge(a, b);
        graph.insertEdge(b, a);
    }
    return graph;
}

// The start must be a node of the graph, since at throws for an unknown number. Here depth counts
// the nodes on a path, the start included, and 0 gives the same walk as 1.
std::string walk(MstlGraph& graph, int start, unsigned long depth) {
    RecordingListener listener;
    MstlGraphVisitor visitor(&listener);
    visitor.run(graph, graph.nodes.at(start), depth);
    return listener.calls;
}

TEST(PathVisitor, ReportsWellNestedWalks) {
    MstlGraph single = undirected(1, {});
    EXPECT_EQ(walk(single, 0, 4), "s0 f0");
    MstlGraph pair = undirected(2, {{0, 1}});
    // Node 1 is discovered twice because it is both an out-neighbour and an in-neighbour of 0.
    // Node 0 does not appear below it, as a declared node already on the path is not entered
    // again.
    EXPECT_EQ(walk(pair, 0, 4), "s0 d1 f1 d1 f1 f0");
    EXPECT_EQ(walk(pair, 0, 1), "s0 f0");
    EXPECT_EQ(walk(pair, 0, 0), "s0 f0");
    MstlGraph loop = undirected(1, {{0, 0}});
    EXPECT_EQ(walk(loop, 0, 4), "s0 f0");
    // Directed: out-neighbours first, then in-neighbours.
    MstlGraph directed(0);
    for (int i = 0; i < 3; ++i) directed.insertNode(i);
    directed.insertEdge(0, 2);
    directed.insertEdge(1, 0);
    EXPECT_EQ(walk(directed, 0, 2), "s0 d2 f2 d1 f1 f0");
}

// Counts of every label path in the tree, e.g. "0-1:2" for path 0,1 with count 2 (graph 0).
std::string counts(OCPTreeNode& node, const std::string& prefix = "") {
    // Builds the text in pre-order, children in list order. A path such as 0-1*:0=2 has its end
    // mark set and holds count 2 for graph 0. A node without entries still prints its bare path,
    // so expected strings also show the prefixes that exist in the tree without being counted.
    std::string out;
    for (OCPTreeNode* child = node.first_child; child; child = child->next_sibling) {
        std::string path = prefix.empty() ? std::to_string(child->label) : prefix + "-" + std::to_string(child->label);
        out += path;
        if (child->path_end) out += "*";
        for (std::size_t i = 0; i < child->graphs_infos.size(); ++i)
            out += ":" + std::to_string(child->graphs_infos.graph(i)) + "=" + std::to_string(child->graphs_infos.count(i));
        out += " " + counts(*child, path);
    }
    return out;
}

template <class Listener>
std::string index_graph(MstlGraph& graph, bool literal = false) {
    // The listener needs its tree and graph number before the visitor starts. The literal flag
    // selects the walk that takes every step one by one, as a reference for the ordinary run; both
    // go to a depth of 4.
    OCPTree tree;
    Listener listener;
    listener.tree = &tree;
    listener.graph_no = 0;
    MstlGraphVisitor visitor(&listener);
    if (literal)
        visitor.run_all_literally(graph, 4);
    else
        visitor.run_all(graph, 4);
    // Each step down must have been undone by the matching finish. A listener left below the root
    // would hang the next walk's paths under the wrong node.
    EXPECT_EQ(listener.current, tree.root);
    return counts(*tree.root);
}

TEST(PathListeners, AllPathsCountEveryWalk) {
    MstlGraph ab = undirected(2, {{0, 1}});
    EXPECT_EQ(index_graph<MstlGAllPathListener>(ab), "0:0=1 0-1:0=2 1:0=1 1-0:0=2 ");
    // Triangle from every node: each path of k edges walked 2^k times.
    MstlGraph triangle = undirected(3, {{0, 1}, {1, 2}, {0, 2}});
    MstlGraph t = triangle;
    std::string all = index_graph<MstlGAllPathListener>(t);
    EXPECT_NE(all.find("0-1:0=2 0-1-2:0=4"), std::string::npos) << all;
    EXPECT_NE(all.find("0-2:0=2 0-2-1:0=4"), std::string::npos) << all;
    EXPECT_EQ(all.find("0-1-2-0"), std::string::npos) << all;
}

TEST(PathListeners, OnePathCountsOnlyMaximalWalks) {
    MstlGraph ab = undirected(2, {{0, 1}});
    // Path 0 alone can be extended to 1, so it stays in the tree without a count, and only 0-1
    // gets the star and the 2. In the single-node graph the start itself is the longest walk and
    // is counted.
    EXPECT_EQ(index_graph<MstlGOnePathListener>(ab), "0 0-1*:0=2 1 1-0*:0=2 ");
    MstlGraph single = undirected(1, {});
    EXPECT_EQ(index_graph<MstlGOnePathListener>(single), "0*:0=1 ");
    MstlGraph abc = undirected(3, {{0, 1}, {1, 2}});
    EXPECT_EQ(index_graph<MstlGOnePathListener>(abc), "0 0-1 0-1-2*:0=4 1 1-0*:0=2 1-2*:0=2 2 2-1 2-1-0*:0=4 ");
}

TEST(PathTree, KeepsChildrenInAscendingLabelOrder) {
    OCPTree tree;
    OCPTreeNode* first = tree.root->add_child(5);
    for (int label : {3, 9, 7}) tree.root->add_child(label);
    // Adding a label that is already there returns the existing node and leaves the count alone,
    // so the seven calls end with five children.
    EXPECT_EQ(tree.root->add_child(5), first);
    EXPECT_EQ(tree.root->add_child(7), tree.root->first_child->next_sibling->next_sibling);
    EXPECT_EQ(tree.root->add_child(-1)->next_sibling->label, 3);
    std::string labels;
    for (OCPTreeNode* c = tree.root->first_child; c; c = c->next_sibling) labels += std::to_string(c->label) + " ";
    EXPECT_EQ(labels, "-1 3 5 7 9 ");
    EXPECT_EQ(tree.root->child_count, 5u);
    EXPECT_EQ(tree.reserved, 0u);
    auto* tail = new OCPTreeNode(1, nullptr);
    // Links the node behind the last child without looking at labels: 1 now follows 9. The parent
    // is set but child_count is left at 5, so whoever appends this way has to keep order and count
    // right.
    tree.root->add_child_on_tail(tail);
    EXPECT_EQ(tree.root->child_count, 5u);
    EXPECT_EQ(tail->parent, tree.root);
}

// A random graph read the way the database reader builds it, sometimes with
// edges to undeclared numbers (negative, past the node list, or huge).
MstlGraph random_graph(std::mt19937& random, bool undeclared) {
    // Up to 7 nodes share only 3 labels, so different walks often have the same label path and
    // their counts must add up. Taking remainders of the raw generator keeps the graphs the same
    // for a given seed.
    MstlGraph graph(0);
    int nodes = 1 + static_cast<int>(random() % 7);
    for (int i = 0; i < nodes; ++i) graph.insertNode(static_cast<int>(random() % 3));
    int edges = static_cast<int>(random() % 12);
    const int strays[] = {-1, nodes, nodes + 3, 2147483647};
    for (int e = 0; e < edges; ++e) {
        const auto declared = static_cast<unsigned>(nodes);
        int a = static_cast<int>(random() % declared);
        // With undeclared set, about one edge in four gets a stray end. The first end is always a
        // declared node, and equal ends give self-loops.
        int b = undeclared && random() % 4 == 0 ? strays[random() % 4] : static_cast<int>(random() % declared);
        graph.insertEdge(a, b);
        graph.insertEdge(b, a);
    }
    return graph;
}

TEST(SimplePathCounter, GivesTheCountsOfTheLiteralWalk) {
    std::mt19937 random(4242);
    int shortcut_used = 0;
    for (int round = 0; round < 3000; ++round) {
        MstlGraph graph = random_graph(random, round % 2 == 1);
        shortcut_used += omvik::SimplePathCounter::applies_to(graph);
        ASSERT_EQ(omvik::DenseGraph(graph).symmetric_with_ids(), omvik::SimplePathCounter::applies_to(graph)) << "seed 4242, round " << round;
        // Copied before the first walk, so that neither walk can see anything the other left in
        // the graph.
        MstlGraph copy = graph;
        ASSERT_EQ(index_graph<MstlGAllPathListener>(graph), index_graph<MstlGAllPathListener>(copy, true))
            << "seed 4242, round " << round;
    }
    // Guards against a test that passes without testing: if the shortcut hardly ever applied, the
    // literal walk would mostly be compared with itself. The 1500 even rounds have no stray ends.
    EXPECT_GT(shortcut_used, 1000);
}

TEST(SimplePathCounter, LeavesGraphsWithUndeclaredEndsToTheLiteralWalk) {
    MstlGraph graph = undirected(2, {{0, 1}});
    EXPECT_TRUE(omvik::SimplePathCounter::applies_to(graph));
    graph.insertEdge(1, 9);
    graph.insertEdge(9, 1);
    EXPECT_FALSE(omvik::SimplePathCounter::applies_to(graph));
    // The undeclared node is marked under -1 while the scans look up 9, so
    // it can recur on one path.
    graph.insertEdge(0, 9);
    graph.insertEdge(9, 0);
    // The walk goes 9, 0, 1 and then 9 again, which is the fourth node and so the last that depth
    // 4 allows. Searching backwards from position 0 makes rfind a plain prefix test.
    EXPECT_EQ(walk(graph, 9, 4).rfind("s-1 d0 d1 d-1 f-1", 0), 0u) << walk(graph, 9, 4);
}

}  // namespace
