// The node-set traversal and listener on graphs built in memory.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "consoles/nodesets/nodeset_listener.h"
#include "consoles/nodesets/nodeset_tree.h"
#include "consoles/nodesets/nodeset_visitor.h"
#include "engine/reader/mstl_graph.h"

namespace {

using nodesets::MstlGAllPathListener;
using nodesets::MstlGPathListener;
using nodesets::MstlGraphVisitor;
using nodesets::OCPTree;
using nodesets::OCPTreeNode;

// Logs the callbacks as "S0 D1 F1 F0", naming each node by its number in the graph.
class RecordingListener final : public MstlGPathListener {
public:
    // The graph must outlive the listener and be the very object traversed, because log()
    // recognises nodes by address.
    explicit RecordingListener(MstlGraph& graph) : graph_(graph) {}
    // The clone refers to the same graph but starts with an empty log.
    RecordingListener* clone() override { return new RecordingListener(graph_); }
    void start_vertex(MstlGNode& node) override { log('S', node); }
    void discover_vertex(MstlGNode& node) override { log('D', node); }
    void finish_vertex(MstlGNode& node) override { log('F', node); }
    std::string events;

private:
    // The number is the node's key in the graph's map, and undeclared nodes share the id -1, so
    // the node is found by comparing addresses across the map.
    void log(char event, const MstlGNode& node) {
        for (const auto& [number, candidate] : graph_.nodes)
            if (&candidate == &node) events += (events.empty() ? "" : " ") + std::string(1, event) + std::to_string(number);
    }
    MstlGraph& graph_;
};

// A graph as the database reader builds it: nodes 0..n-1 with the given
// labels, every edge stored in both directions.
MstlGraph undirected(const std::vector<int>& labels, const std::vector<std::pair<int, int>>& edges) {
    MstlGraph graph(0);
    for (int label : labels) graph.insertNode(label);
    for (auto [a, b] : edges) {
        // An end with no node yet is created here with id -1, which is how the cases below get
        // their undeclared nodes.
        graph.insertEdge(a, b);
        graph.insertEdge(b, a);
    }
    return graph;
}

struct Traversal {
    const char* name;
    MstlGraph graph;
    int start;
    // Counts the nodes on a path, the start included: 1 reports the start alone, 4 reaches at most
    // three edges away.
    unsigned long depth;
    // The start is logged with S in place of D; F follows once the branches below a node are done.
    const char* events;
};

void PrintTo(const Traversal& value, std::ostream* out) { *out << value.name; }

std::vector<Traversal> traversals() {
    std::vector<Traversal> cases;
    cases.push_back({"IsolatedNode", undirected({0}, {}), 0, 4, "S0 F0"});
    cases.push_back({"OneEdge", undirected({0, 1}, {{0, 1}}), 0, 4, "S0 D1 F1 F0"});
    // Node 2 is reached through node 1 and not again directly from node 0.
    cases.push_back({"Triangle", undirected({0, 1, 2}, {{0, 1}, {1, 2}, {2, 0}}), 0, 4, "S0 D1 D2 F2 F1 F0"});
    // Node 4 would be the fifth node on the path, so node 3 finishes without reporting it.
    cases.push_back({"PathStopsAtFourNodes", undirected({0, 0, 0, 0, 0}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}), 0, 4,
                     "S0 D1 D2 D3 F3 F2 F1 F0"});
    cases.push_back({"DepthOneReportsTheStartAlone", undirected({0, 0}, {{0, 1}}), 0, 1, "S0 F0"});
    // The start is already marked when its own loop is looked at.
    cases.push_back({"SelfLoopLeadsNowhere", undirected({0}, {{0, 0}}), 0, 4, "S0 F0"});
    // Neighbours come in ascending number, and a node reached on one branch
    // is not offered again on another.
    cases.push_back({"StarFromALeaf", undirected({0, 0, 0, 0}, {{0, 1}, {0, 2}, {0, 3}}), 3, 4, "S3 D0 D1 F1 D2 F2 F0 F3"});
    {
        // In-neighbours are scanned after the out-neighbours.
        MstlGraph graph(0);
        // Built by hand, because undirected() stores both directions and would hide which
        // neighbours came from incoming edges.
        for (int i = 0; i < 3; ++i) graph.insertNode(0);
        graph.insertEdge(0, 1);
        graph.insertEdge(2, 0);
        cases.push_back({"DirectedEdgesOutThenIn", std::move(graph), 0, 4, "S0 D1 F1 D2 F2 F0"});
    }
    // Nodes 7 and -2 exist only as edge ends (id -1); they are marked by
    // number like any other node, so the traversal ends.
    cases.push_back({"UndeclaredEndsFromADeclaredNode", undirected({0, 0}, {{0, 7}, {0, -2}, {1, 7}}), 0, 4,
                     "S0 D-2 F-2 D7 D1 F1 F7 F0"});
    // The largest int as a node number shows that marking copes with numbers far beyond the count
    // of nodes.
    cases.push_back({"UndeclaredEndAsStart", undirected({0}, {{0, 7}, {0, 2147483647}}), 7, 4, "S7 D0 D2147483647 F2147483647 F0 F7"});
    return cases;
}

class NodesetTraversal : public ::testing::TestWithParam<Traversal> {};

TEST_P(NodesetTraversal, ReportsTheDepthFirstTreeOfTheStartNode) {
    // A copy, since the parameter is const and the run takes nodes it may change. The listener has
    // to be bound to this same copy, or no address would match and the log would stay empty.
    Traversal traversal = GetParam();
    RecordingListener listener(traversal.graph);
    MstlGraphVisitor visitor(&listener);
    visitor.run(traversal.graph, traversal.graph.nodes.at(traversal.start), traversal.depth);
    EXPECT_EQ(listener.events, traversal.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, NodesetTraversal, ::testing::ValuesIn(traversals()),
                         [](const ::testing::TestParamInfo<Traversal>& test) { return std::string(test.param.name); });

TEST(NodesetTraversal, RunAllStartsFromEveryNodeInAscendingNumber) {
    // Three nodes in a row, 0, 1 and the undeclared -1. Each start reports all three again, so
    // marks from one start must not carry over to the next.
    MstlGraph graph = undirected({0, 0}, {{0, 1}, {1, -1}});
    RecordingListener listener(graph);
    MstlGraphVisitor visitor(&listener);
    visitor.run_all(graph, 4);
    EXPECT_EQ(listener.events, "S-1 D1 D0 F0 F1 F-1 S0 D1 D-1 F-1 F1 F0 S1 D-1 F-1 D0 F0 F1");
}

// The tree as lines "labels: graph count {start nodes}", in pre-order.
std::string dump(const OCPTree& tree) {
    std::ostringstream out;
    std::vector<std::pair<const OCPTreeNode*, std::string>> pending;
    std::vector<const OCPTreeNode*> children;
    auto push_children = [&](const OCPTreeNode* node, const std::string& path) {
        children.clear();
        for (const OCPTreeNode* child = node->first_child; child; child = child->next_sibling) children.push_back(child);
        // Pushed in reverse, so the first child is popped first and siblings print in list order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(*it, path + (path.empty() ? "" : " ") + std::to_string((*it)->label));
    };
    // The root stands for the empty path and gets no line of its own.
    push_children(tree.root, "");
    while (!pending.empty()) {
        // Copied out before the pop, as the pushes at the end of the loop reuse the stack's
        // storage.
        auto [node, path] = pending.back();
        pending.pop_back();
        out << path << ":";
        for (const auto& [graph_no, info] : node->graphs_infos) {
            out << " g" << graph_no << " " << info.count << " {";
            const char* separator = "";
            // Bounded by nbits(), because get() reads true past the end and would list start nodes
            // that were never marked.
            for (unsigned long s = 0; s < info.start_nodes.nbits(); ++s)
                if (info.start_nodes.get(s)) {
                    out << separator << s;
                    separator = ",";
                }
            // The bit count is one past the highest start marked: start 2 alone prints "{2} of 3".
            out << "} of " << info.start_nodes.nbits();
        }
        out << "\n";
        push_children(node, path);
    }
    return out.str();
}

// The listener needs its tree and graph number before run_all, whose callbacks record into them.
// Depth 4 limits label paths to four nodes.
void index_graph(OCPTree& tree, MstlGAllPathListener& listener, MstlGraph& graph, int graph_no) {
    MstlGraphVisitor visitor(&listener);
    listener.tree = &tree;
    listener.graph_no = graph_no;
    visitor.run_all(graph, 4);
}

// In the path A-A-A, starts 0 and 2 each report 0, 0 0 and 0 0 0, while start 1 reports 0 and then
// 0 0 twice, once per neighbour. That adds up to 3 for "0", 1 + 2 + 1 = 4 for "0 0", and 2 for "0
// 0 0" with starts 0 and 2.
TEST(NodesetListener, CountsEachReportAndMarksItsStartNode) {
    struct Case {
        const char* name;
        MstlGraph graph;
        int graph_no;
        const char* tree;
    } cases[] = {
        {"a triangle K-L-M: three reports per start node", undirected({0, 1, 2}, {{0, 1}, {1, 2}, {2, 0}}), 0,
         "0: g0 1 {0} of 1\n"
         "0 1: g0 1 {0} of 1\n"
         "0 1 2: g0 1 {0} of 1\n"
         "1: g0 1 {1} of 2\n"
         "1 0: g0 1 {1} of 2\n"
         "1 0 2: g0 1 {1} of 2\n"
         "2: g0 1 {2} of 3\n"
         "2 0: g0 1 {2} of 3\n"
         "2 0 1: g0 1 {2} of 3\n"},
        {"a path A-A-A: one record per label path, shared by every start", undirected({0, 0, 0}, {{0, 1}, {1, 2}}), 5,
         "0: g5 3 {0,1,2} of 3\n"
         "0 0: g5 4 {0,1,2} of 3\n"
         "0 0 0: g5 2 {0,2} of 3\n"},
        {"a start from a node made only by an edge counts but marks no start node",
         undirected({0}, {{0, 2147483647}}), 0,
         "-1: g0 1 {} of 0\n"
         "-1 0: g0 1 {} of 0\n"
         "0: g0 1 {0} of 1\n"
         "0 -1: g0 1 {0} of 1\n"},
    };
    for (Case& c : cases) {
        // Fresh for each case, since two cases use graph number 0 and their counts would add up in
        // a shared tree.
        OCPTree tree;
        MstlGAllPathListener listener;
        index_graph(tree, listener, c.graph, c.graph_no);
        EXPECT_EQ(dump(tree), c.tree) << c.name;
        // Every step down has been undone by a finish, so a later run with this listener starts
        // again from the root.
        EXPECT_EQ(listener.current, tree.root) << c.name;
    }
}

TEST(NodesetListener, GraphsKeepSeparateRecordsInAscendingNumber) {
    MstlGraph first = undirected({0}, {});
    MstlGraph second = undirected({0, 0}, {});
    OCPTree tree;
    MstlGAllPathListener listener;
    // One listener serves both graphs in turn; only the graph number tells their records apart
    // under the shared label path.
    index_graph(tree, listener, second, 3);
    index_graph(tree, listener, first, 1);  // out of order: the record map still sorts
    EXPECT_EQ(dump(tree), "0: g1 1 {0} of 1 g3 2 {0,1} of 2\n");
}

}  // namespace
