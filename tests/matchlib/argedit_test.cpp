/*
 * Exercises the ARGEdit graph editor: the order in which it hands out edges, its copies, its
 * deletions and the errors that end the process. The tests build a small graph with InsertNode and
 * InsertEdge, edit it, then read it back through the loader queries, directly or by building an
 * ARGraph_impl from the editor. RecordingEdit overrides the two release hooks, so that a test can
 * see which attributes a deletion gives up. Two tables of cases, ReadAfterEdit and EditorErrors,
 * run one test body over many edit sequences, each on a fresh editor.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "argedit.h"
#include "argraph.h"
#include "test_graphs.h"

namespace {

// Every out-edge of every node as "from->to", in the order the loader
// queries deliver them.
std::vector<std::string> edges_of(GraphFeed& feed) {
    // The null last argument asks for the target alone, so the feed passed in must accept a null
    // attribute pointer.
    std::vector<std::string> result;
    for (int n = 0; n < feed.NodeCount(); n++)
        for (int i = 0; i < feed.OutEdgeCount(static_cast<node_id>(n)); i++)
            result.push_back(std::to_string(n) + "->" +
                             std::to_string(feed.GetOutEdge(static_cast<node_id>(n), i, nullptr)));
    return result;
}

// Nodes 1 and 3 have no out-edges and so add nothing to the list. Node 0 receives its targets as
// 3, 2, 1 and must deliver them as 1, 2, 3.
TEST(ARGEdit, DeliversEachNodesEdgesAscendingWhateverTheInsertionOrder) {
    ARGEdit ed;
    for (int i = 0; i < 4; i++)
        ed.InsertNode(nullptr);
    ed.InsertEdge(0, 3, nullptr);
    ed.InsertEdge(2, 1, nullptr);
    ed.InsertEdge(0, 2, nullptr);
    ed.InsertEdge(0, 1, nullptr);
    ed.InsertEdge(2, 0, nullptr);
    EXPECT_EQ(edges_of(ed), (std::vector<std::string>{"0->1", "0->2", "0->3", "2->0", "2->1"}));
}

// The edge 0->1 goes in while node 0 is the sole node. The second InsertNode must come before the
// graph is built, because ARGraph_impl ends the process on an edge that leads to no node.
TEST(ARGEdit, AcceptsSelfLoopsAndTargetsThatAreNotNodesYet) {
    ARGEdit ed;
    ed.InsertNode(nullptr);
    ed.InsertEdge(0, 0, nullptr);
    ed.InsertEdge(0, 1, nullptr);
    ed.InsertNode(nullptr);
    ARGraph_impl g(&ed);
    EXPECT_TRUE(g.HasEdge(0, 0));
    EXPECT_TRUE(g.HasEdge(0, 1));
}

TEST(ARGEdit, ReportsAttributesAndStoresNothingThroughANullPointer) {
    int node_attr = 1, edge_attr = 2;
    ARGEdit ed;
    EXPECT_EQ(ed.InsertNode(&node_attr), 0);
    EXPECT_EQ(ed.InsertNode(nullptr), 1);
    ed.InsertEdge(0, 1, &edge_attr);
    EXPECT_EQ(ed.GetNodeAttr(0), &node_attr);
    EXPECT_EQ(ed.GetOutEdge(0, 0, nullptr), 1);
    // Starts as null so that the comparison below can pass only if GetOutEdge stored the pointer.
    void* attr = nullptr;
    ed.GetOutEdge(0, 0, &attr);
    EXPECT_EQ(attr, &edge_attr);
}

TEST(ARGEdit, CopiesOfAGraphAndOfALoaderKeepNodesEdgesAndAttributePointers) {
    // Only the addresses matter here, so the values stay unset, and two edges can share addresses
    // with nodes.
    int attrs[5];
    auto g = make_graph(3, {{0, 1}, {0, 2}, {2, 0}, {1, 1}}, {&attrs[0], &attrs[1], &attrs[2]},
                        {&attrs[3], &attrs[4], &attrs[0], &attrs[1]});
    ARGEdit from_graph(*g);
    // The cast selects the constructor that reads any loader. Without it the argument's own type
    // would select the copy from an editor, which the next line covers.
    ARGEdit from_loader(static_cast<GraphFeed&>(from_graph));
    ARGEdit from_editor(from_loader);
    for (ARGEdit* copy : {&from_graph, &from_loader, &from_editor}) {
        ARGraph_impl rebuilt(copy);
        // Stops the test here on a mismatch, since the lookups below use node numbers up to 2 and
        // an absent node would end the process.
        ASSERT_EQ(rebuilt.NodeCount(), 3);
        for (node_id n = 0; n < 3; n++) {
            EXPECT_EQ(rebuilt.GetNodeAttr(n), g->GetNodeAttr(n));
            ASSERT_EQ(rebuilt.OutEdgeCount(n), g->OutEdgeCount(n));
            for (int i = 0; i < g->OutEdgeCount(n); i++) {
                void* expected_attr;
                void* attr;
                EXPECT_EQ(rebuilt.GetOutEdge(n, i, &attr), g->GetOutEdge(n, i, &expected_attr));
                EXPECT_EQ(attr, expected_attr);
            }
        }
    }
}

// Records what the deletion operations hand to the release hooks.
class RecordingEdit : public ARGEdit {
public:
    // The vectors belong to the test and are held by reference, so the records can still be read
    // once the editor is gone.
    RecordingEdit(std::vector<void*>& released_nodes, std::vector<void*>& released_edges)
        : released_nodes_(released_nodes), released_edges_(released_edges) {}

protected:
    void destroyNodeAttr(void* attr) override { released_nodes_.push_back(attr); }
    void destroyEdgeAttr(void* attr) override { released_edges_.push_back(attr); }

private:
    std::vector<void*>& released_nodes_;
    std::vector<void*>& released_edges_;
};

// Removing node 2 turns nodes 3 and 4 into 2 and 3, and edge ends move with them: 0->3 becomes
// 0->2, 4->1 becomes 3->1, 3->4 becomes 2->3 and 1->4 becomes 1->3. The edges 0->2 and 2->0
// disappear.
TEST(ARGEdit, DeletingANodeDropsItsEdgesAndRenumbersTheLaterNodes) {
    int node_attr[5], into_2 = 0, out_of_2 = 0, kept = 0;
    std::vector<void*> released_nodes, released_edges;
    RecordingEdit ed(released_nodes, released_edges);
    for (int& attr : node_attr)
        ed.InsertNode(&attr);
    ed.InsertEdge(0, 2, &into_2);
    ed.InsertEdge(2, 0, &out_of_2);
    ed.InsertEdge(0, 3, &kept);
    ed.InsertEdge(4, 1, &kept);
    ed.InsertEdge(3, 4, &kept);
    ed.InsertEdge(1, 4, &kept);

    ed.DeleteNode(2);

    ASSERT_EQ(ed.NodeCount(), 4);
    EXPECT_EQ(ed.GetNodeAttr(2), &node_attr[3]);
    EXPECT_EQ(ed.GetNodeAttr(3), &node_attr[4]);
    EXPECT_EQ(edges_of(ed), (std::vector<std::string>{"0->2", "1->3", "2->3", "3->1"}));
    EXPECT_EQ(released_nodes, std::vector<void*>{&node_attr[2]});
    // The order is part of the check: the deleted node's own out-edge is released before the edge
    // that entered it. The attribute of the surviving edges must not appear.
    EXPECT_EQ(released_edges, (std::vector<void*>{&out_of_2, &into_2}));
}

TEST(ARGEdit, DeletingAnEdgeHandsItsAttributeToTheHook) {
    int attr = 0;
    std::vector<void*> released_nodes, released_edges;
    RecordingEdit ed(released_nodes, released_edges);
    ed.InsertNode(nullptr);
    ed.InsertNode(nullptr);
    ed.InsertEdge(0, 1, &attr);
    // A second edge from the same node shows that the deletion takes out the named edge and leaves
    // its neighbour in the list.
    ed.InsertEdge(0, 0, nullptr);
    ed.DeleteEdge(0, 1);
    EXPECT_EQ(edges_of(ed), std::vector<std::string>{"0->0"});
    EXPECT_TRUE(released_nodes.empty());
    EXPECT_EQ(released_edges, std::vector<void*>{&attr});
}

TEST(ARGEdit, DestroyingTheEditorCallsNoReleaseHook) {
    int attr = 0;
    std::vector<void*> released_nodes, released_edges;
    {
        // The inner scope ends the editor's life while the vectors remain to be inspected.
        RecordingEdit ed(released_nodes, released_edges);
        ed.InsertNode(&attr);
        ed.InsertEdge(0, 0, &attr);
    }
    EXPECT_TRUE(released_nodes.empty());
    EXPECT_TRUE(released_edges.empty());
}

// Node 0 of nodes 0 to 4 has the edges 0->1, 0->2, 0->3, read at indices 0,
// 1 and 2; then the edits run, and one index is read twice. Each sequence
// leaves the edge cursor on an edge whose index the edits shifted, so a stale
// position stamp would return a neighbouring edge.
struct ReadAfterEditCase {
    const char* name;
    std::function<void(ARGEdit&)> edits;
    int index;
    // The target in the numbering that holds after the edits, which differs from the original one
    // when a node was deleted.
    node_id expected;
};

// GoogleTest finds this overload through the namespace of the type and prints the case name in
// place of the raw bytes of the struct.
void PrintTo(const ReadAfterEditCase& c, std::ostream* os) { *os << c.name; }

class ReadAfterEdit : public ::testing::TestWithParam<ReadAfterEditCase> {};

TEST_P(ReadAfterEdit, ReturnsTheCurrentEdgeAtTheIndex) {
    ARGEdit ed;
    for (int i = 0; i < 5; i++)
        ed.InsertNode(nullptr);
    for (node_id target = 1; target <= 3; target++)
        ed.InsertEdge(0, target, nullptr);
    // Reading every index in turn leaves the cursor at index 2, on the edge 0->3, before the edits
    // run.
    for (int i = 0; i < 3; i++)
        ed.GetOutEdge(0, i, nullptr);
    GetParam().edits(ed);
    EXPECT_EQ(ed.GetOutEdge(0, GetParam().index, nullptr), GetParam().expected);
    EXPECT_EQ(ed.GetOutEdge(0, GetParam().index, nullptr), GetParam().expected);
}

// Targets of node 0 after each step: insert_before gives 0,1,2,3, so index 2 moves from target 3
// to 2. delete_before goes 2,3 then 2,3,4,5 then 2,3,5, so index 2 is 5, which need not be a node.
// delete_node renumbers 2,3 to 1,2, grows to 1,2,3 and ends as 1,3, so index 1 is 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAfterEdit,
    ::testing::Values(
        ReadAfterEditCase{"insert_before", [](ARGEdit& ed) { ed.InsertEdge(0, 0, nullptr); }, 2, 2},
        ReadAfterEditCase{"insert_before_then_delete_after",
                          [](ARGEdit& ed) {
                              ed.InsertEdge(0, 0, nullptr);
                              ed.DeleteEdge(0, 3);
                          },
                          2, 2},
        ReadAfterEditCase{"delete_before",
                          [](ARGEdit& ed) {
                              ed.DeleteEdge(0, 1);
                              ed.InsertEdge(0, 4, nullptr);
                              ed.InsertEdge(0, 5, nullptr);
                              ed.DeleteEdge(0, 4);
                          },
                          2, 5},
        ReadAfterEditCase{"delete_node",
                          [](ARGEdit& ed) {
                              ed.DeleteNode(1);
                              ed.InsertEdge(0, 3, nullptr);
                              ed.DeleteEdge(0, 2);
                          },
                          1, 3}),
    CaseName());

struct EditorErrorCase {
    const char* name;
    std::function<void(ARGEdit&)> action;
    const char* message;
};

void PrintTo(const EditorErrorCase& c, std::ostream* os) { *os << c.name; }

class EditorErrors : public ::testing::TestWithParam<EditorErrorCase> {};

// On nodes 0 to 2 with the edge 0->1.
TEST_P(EditorErrors, EndTheProcessWithTheirMessage) {
    ARGEdit ed;
    for (int i = 0; i < 3; i++)
        ed.InsertNode(nullptr);
    ed.InsertEdge(0, 1, nullptr);
    // The action runs in a child process, which must exit with code 1. An abort by signal would
    // fail the case, and the editor of the parent stays unchanged.
    EXPECT_EXIT(GetParam().action(ed), ::testing::ExitedWithCode(1),
                error_output(GetParam().message));
}

// Node 3 is the first number past the last node, and index 1 the first past the single edge of
// node 0. The missing edge 1->0 is the reverse of the one present, so direction counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorErrors,
    ::testing::Values(
        EditorErrorCase{"edge_from_no_node", [](ARGEdit& ed) { ed.InsertEdge(3, 0, nullptr); },
                        "Bad param 1 in ARGEdit::InsertEdge: 3"},
        EditorErrorCase{"repeated_edge", [](ARGEdit& ed) { ed.InsertEdge(0, 1, nullptr); },
                        "Bad param 2 in ARGEdit::InsertEdge: 1"},
        EditorErrorCase{"delete_edge_from_no_node", [](ARGEdit& ed) { ed.DeleteEdge(3, 1); },
                        "Bad param in ARGEdit::DeleteEdge"},
        EditorErrorCase{"delete_missing_edge", [](ARGEdit& ed) { ed.DeleteEdge(1, 0); },
                        "Bad param in ARGEdit::DeleteEdge"},
        EditorErrorCase{"delete_no_node", [](ARGEdit& ed) { ed.DeleteNode(3); },
                        "Bad param in ARGEdit::DeleteNode"},
        EditorErrorCase{"attr_of_no_node", [](ARGEdit& ed) { ed.GetNodeAttr(3); },
                        "Inconsistent data"},
        EditorErrorCase{"degree_of_no_node", [](ARGEdit& ed) { ed.OutEdgeCount(3); },
                        "Inconsistent data"},
        EditorErrorCase{"edge_index_past_degree",
                        [](ARGEdit& ed) { ed.GetOutEdge(0, 1, nullptr); }, "Inconsistent data"},
        EditorErrorCase{"node_65536", [](ARGEdit& ed) {
                            // Three nodes exist already. The loop fills the editor up to 65535
                            // nodes, numbered 0 to 65534, so the next insertion asks for number
                            // 65535 and is refused.
                            while (ed.NodeCount() < 65535)
                                ed.InsertNode(nullptr);
                            ed.InsertNode(nullptr);
                        }, "ARGEdit::InsertNode: node 65535 is beyond the limit of 65535 nodes"}),
    CaseName());

}  // namespace
