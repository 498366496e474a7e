/*
 * Checks ARGraph_impl: how it lists, visits and finds edges, who owns attributes and helper
 * objects, which loaders it accepts and how it reacts to misuse. Most of the lookups and ownership
 * tests share the SmallGraph fixture, whose attributes are addresses of its own arrays, so a test
 * can tell exactly which one came back. CountingDestroyer writes releases into a map that survives
 * the graph. SyntheticFeed computes its answers from function pointers to reach the size limits
 * without listing edges. Errors in the input are expected to exit with code 1, broken
 * preconditions to abort.
 */
#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "argraph.h"
#include "test_graphs.h"

namespace {

// Counts how often each attribute was released; deleting it marks *deleted.
class CountingDestroyer : public AttrDestroyer {
public:
    // The map and the flag belong to the caller and must outlive this object, which writes to the
    // flag from its destructor.
    CountingDestroyer(std::map<void*, int>& released, bool* deleted = nullptr)
        : released_(released), deleted_(deleted) {}
    ~CountingDestroyer() override {
        if (deleted_)
            *deleted_ = true;
    }
    // A first release creates the entry at zero and raises it to one, so a double release shows up
    // as a count of two.
    void destroy(void* attr) override { released_[attr]++; }

private:
    std::map<void*, int>& released_;
    bool* deleted_;
};

// Node i carries &node_label[i] and edge k carries &edge_label[k]. Edges are
// listed out of order on purpose: the editor sorts them. Destroyers record
// into released, which outlives the graph.
class SmallGraph : public ::testing::Test {
protected:
    std::map<void*, int> released;
    int node_label[4] = {10, 11, 12, 13};
    int edge_label[4] = {20, 21, 22, 23};
    EdgeList edges = {{0, 2}, {2, 0}, {0, 1}, {3, 3}};
    // Comes last because its initialiser uses the arrays and edges above. Members are destroyed in
    // reverse order, so destroyers that go down with the graph can still write to the map.
    std::unique_ptr<ARGraph_impl> g = make_graph(
        4, edges, {&node_label[0], &node_label[1], &node_label[2], &node_label[3]},
        {&edge_label[0], &edge_label[1], &edge_label[2], &edge_label[3]});
};

// Attributes follow their edge through the sorting: 0->1 was listed third and so carries
// edge_label[2], though it becomes the first out-edge of node 0. The in-lists must give the same
// pointers as the out-lists.
TEST_F(SmallGraph, ListsEdgesAscendingInBothDirectionsWithSharedAttributes) {
    ASSERT_EQ(g->NodeCount(), 4);
    ASSERT_EQ(g->OutEdgeCount(0), 2);
    void* attr;
    EXPECT_EQ(g->GetOutEdge(0, 0, &attr), 1);
    EXPECT_EQ(attr, &edge_label[2]);
    EXPECT_EQ(g->GetOutEdge(0, 1, &attr), 2);
    EXPECT_EQ(attr, &edge_label[0]);

    ASSERT_EQ(g->InEdgeCount(0), 1);
    EXPECT_EQ(g->GetInEdge(0, 0, &attr), 2);
    EXPECT_EQ(attr, &edge_label[1]);
    ASSERT_EQ(g->InEdgeCount(2), 1);
    EXPECT_EQ(g->GetInEdge(2, 0, &attr), 0);
    EXPECT_EQ(attr, &edge_label[0]);
    EXPECT_EQ(g->GetNodeAttr(3), &node_label[3]);
}

// The loop 3->3 stands once in the in-list and once in the out-list of node 3. EdgeCount adds the
// two degrees, 1 + 1 = 2, and VisitEdges walks both lists, so it reports the same edge twice.
TEST_F(SmallGraph, SelfLoopCountsOnceInEachDegreeAndIsVisitedTwice) {
    EXPECT_EQ(g->InEdgeCount(3), 1);
    EXPECT_EQ(g->OutEdgeCount(3), 1);
    EXPECT_EQ(g->EdgeCount(3), 2);

    std::vector<std::tuple<int, int, void*>> seen;
    // The lambda captures nothing and gets the vector through the untyped last argument, which it
    // must cast back to the exact type passed to VisitEdges.
    auto record = [](ARGraph_impl*, node_id from, node_id to, void* attr, void* param) {
        static_cast<std::vector<std::tuple<int, int, void*>>*>(param)->emplace_back(from, to, attr);
    };
    g->VisitEdges(3, record, &seen);
    EXPECT_EQ(seen.size(), 2u);
    for (const auto& edge : seen)
        EXPECT_EQ(edge, std::make_tuple(3, 3, static_cast<void*>(&edge_label[3])));
}

// The callback receives source and target, not the visited node and its neighbour: for node 0 the
// entering edge arrives as (2, 0), ahead of (0, 1) and (0, 2).
TEST_F(SmallGraph, VisitsEnteringEdgesBeforeLeavingOnesAsSourceTarget) {
    std::vector<std::pair<int, int>> seen;
    auto record = [](ARGraph_impl*, node_id from, node_id to, void*, void* param) {
        static_cast<std::vector<std::pair<int, int>>*>(param)->emplace_back(from, to);
    };
    g->VisitEdges(0, record, &seen);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 0}, {0, 1}, {0, 2}}));
}

TEST_F(SmallGraph, HasEdgeFollowsDirectionAndLeavesStorageAloneWhenMissing) {
    // A non-null start value tells storage left alone apart from storage set to null.
    int sentinel;
    void* attr = &sentinel;
    EXPECT_FALSE(g->HasEdge(1, 0, &attr));
    EXPECT_EQ(attr, &sentinel);
    EXPECT_TRUE(g->HasEdge(0, 1, &attr));
    EXPECT_EQ(attr, &edge_label[2]);
    EXPECT_TRUE(g->HasEdge(3, 3));
    EXPECT_EQ(g->GetEdgeAttr(1, 0), nullptr);
}

// A null result from GetEdgeAttr has two meanings, no such edge or an edge without attribute.
// HasEdge is the call that tells them apart.
TEST(GetEdgeAttr, IsNullForAnEdgeWithoutAttributeThatHasEdgeStillFinds) {
    auto g = make_graph(2, {{0, 1}});
    EXPECT_EQ(g->GetEdgeAttr(0, 1), nullptr);
    EXPECT_TRUE(g->HasEdge(0, 1));
}

// The attribute pointer of 0->2 is kept in the out-list of node 0 and again in the in-list of node
// 2. Updating one copy alone would make the answer depend on the direction of the lookup.
TEST_F(SmallGraph, SetEdgeAttrReplacesTheOutListAndInListCopies) {
    int replacement = 99;
    g->SetEdgeAttr(0, 2, &replacement, false);
    void* attr;
    // Index 1, because 0->1 sorts ahead of 0->2.
    g->GetOutEdge(0, 1, &attr);
    EXPECT_EQ(attr, &replacement);
    g->GetInEdge(2, 0, &attr);
    EXPECT_EQ(attr, &replacement);
}

// The reverse edge 2->0 and others exist, but 1->0 does not. Both node numbers are valid, so this
// is reported as an error with exit code 1 and not as a failed assertion.
TEST_F(SmallGraph, SetEdgeAttrOnAMissingEdgeIsAnError) {
    EXPECT_EXIT(g->SetEdgeAttr(1, 0, nullptr, false), ::testing::ExitedWithCode(1),
                error_output("ARGraph_impl::SetEdgeAttr: non existent edge"));
}

TEST_F(SmallGraph, ReplacingAttributesReleasesTheOldOnesOnlyWhenAsked) {
    // Two separate objects are needed: the graph deletes its node destroyer and its edge
    // destroyer, so a shared one would be deleted twice.
    g->SetNodeDestroyer(new CountingDestroyer(released));
    g->SetEdgeDestroyer(new CountingDestroyer(released));
    int other = 0;
    // Without the release flag node_label[1] is dropped silently. The next call releases &other
    // from the node, and the one after it puts &other on the edge 0->1 and releases edge_label[2].
    g->SetNodeAttr(1, &other, false);
    EXPECT_TRUE(released.empty());
    g->SetNodeAttr(1, &node_label[1], true);
    g->SetEdgeAttr(0, 1, &other, true);
    EXPECT_EQ(released, (std::map<void*, int>{{&other, 1}, {&edge_label[2], 1}}));
}

// Although an edge's attribute pointer sits in two lists, it must be released once. The eight
// labels give eight entries of one, and the flags show that the graph also deletes both
// destroyers.
TEST_F(SmallGraph, DestructionReleasesEveryNodeAndEdgeAttributeOnce) {
    bool node_destroyer_deleted = false, edge_destroyer_deleted = false;
    g->SetNodeDestroyer(new CountingDestroyer(released, &node_destroyer_deleted));
    g->SetEdgeDestroyer(new CountingDestroyer(released, &edge_destroyer_deleted));
    g.reset();

    std::map<void*, int> expected;
    for (int& label : node_label)
        expected[&label] = 1;
    for (int& label : edge_label)
        expected[&label] = 1;
    EXPECT_EQ(released, expected);
    EXPECT_TRUE(node_destroyer_deleted);
    EXPECT_TRUE(edge_destroyer_deleted);
}

// With nothing to release the map stays empty, even though both destroyers are installed when the
// graph goes away.
TEST(EmptyGraph, HasNoNodesAndCallsNoDestroyer) {
    std::map<void*, int> released;
    auto g = make_graph(0, {});
    EXPECT_EQ(g->NodeCount(), 0);
    g->SetNodeDestroyer(new CountingDestroyer(released));
    g->SetEdgeDestroyer(new CountingDestroyer(released));
    g.reset();
    EXPECT_TRUE(released.empty());
}

// With no comparator installed the answer is yes even for a label against null, so the arguments
// need not be comparable.
TEST_F(SmallGraph, WithoutComparatorsEverythingIsCompatible) {
    EXPECT_TRUE(g->CompatibleNode(&node_label[0], &node_label[1]));
    EXPECT_TRUE(g->CompatibleEdge(&edge_label[0], nullptr));
}

TEST_F(SmallGraph, InstalledComparatorsDecideAndNullUninstalls) {
    g->SetNodeComparator(new IntEqual);
    // Compares addresses, not the numbers behind them.
    g->SetEdgeCompat([](void* a, void* b) { return a == b; });
    EXPECT_FALSE(g->CompatibleNode(&node_label[0], &node_label[1]));
    EXPECT_TRUE(g->CompatibleNode(&node_label[0], &node_label[0]));
    EXPECT_FALSE(g->CompatibleEdge(&edge_label[0], &edge_label[1]));
    g->SetNodeComparator(nullptr);
    EXPECT_TRUE(g->CompatibleNode(&node_label[0], &node_label[1]));
}

// Deleting the held object before storing the new one would leave a dangling pointer when both are
// the same. The release through SetNodeAttr shows that the destroyer still works after the second
// call.
TEST_F(SmallGraph, SetterGivenTheObjectItHoldsKeepsIt) {
    bool deleted = false;
    AttrDestroyer* destroyer = new CountingDestroyer(released, &deleted);
    g->SetNodeDestroyer(destroyer);
    g->SetNodeDestroyer(destroyer);
    EXPECT_FALSE(deleted);
    g->SetNodeAttr(0, nullptr, true);
    EXPECT_EQ(released[&node_label[0]], 1);
    // Also needed for cleanup: the fixture's graph outlives this test body, and a destroyer left
    // installed would later write to the local flag after its end.
    g->SetNodeDestroyer(nullptr);
    EXPECT_TRUE(deleted);
}

TEST_F(SmallGraph, SetterDeletesTheObjectItReplaces) {
    bool deleted = false;
    g->SetNodeDestroyer(new CountingDestroyer(released, &deleted));
    // The setter that takes a function replaces the same slot as the one that takes an object, so
    // a null function here deletes the destroyer installed above.
    g->SetNodeDestroy(nullptr);
    EXPECT_TRUE(deleted);
}

TEST(FunctionAdapters, NullFunctionsFindEverythingCompatibleAndReleaseNothing) {
    FunctionAttrComparator comparator(nullptr);
    // Any non-null address would do. Paired with null it shows that the two arguments are not
    // compared for equality.
    EXPECT_TRUE(comparator.compatible(nullptr, &comparator));
    FunctionAttrDestroyer destroyer(nullptr);
    destroyer.destroy(&destroyer);
}

TEST(FunctionAdapters, CallTheirFunctions) {
    // Being static, the variable can be used by a lambda without a capture, which keeps the lambda
    // convertible to a plain function pointer.
    static int destroyed = 0;
    FunctionAttrDestroyer destroyer([](void* attr) { destroyed = *static_cast<int*>(attr); });
    int seven = 7;
    destroyer.destroy(&seven);
    EXPECT_EQ(destroyed, 7);
    FunctionAttrComparator comparator([](void*, void*) { return false; });
    EXPECT_FALSE(comparator.compatible(nullptr, nullptr));
}

// A loader computed on the fly, for shapes too large to list.
class SyntheticFeed : public GraphFeed {
public:
    // Node and edge answers are computed on request, so a feed of 65535 nodes takes no more memory
    // than one of three.
    SyntheticFeed(int nodes, int (*degree)(node_id), node_id (*target)(node_id, int))
        : nodes_(nodes), degree_(degree), target_(target) {}
    int NodeCount() override { return nodes_; }
    void* GetNodeAttr(node_id) override { return nullptr; }
    int OutEdgeCount(node_id node) override { return degree_(node); }
    // Writes through the pointer without a null check, so the caller must supply storage for the
    // attribute.
    node_id GetOutEdge(node_id node, int i, void** pattr) override {
        *pattr = nullptr;
        return target_(node, i);
    }

private:
    int nodes_;
    int (*degree_)(node_id);
    node_id (*target_)(node_id, int);
};

struct LoaderLimitCase {
    const char* name;
    int nodes;
    int (*degree)(node_id);
    node_id (*target)(node_id, int);
    const char* error;  // null when the loader is within the limits
};

// Gives GoogleTest a readable name to print for a failing case.
void PrintTo(const LoaderLimitCase& c, std::ostream* os) { *os << c.name; }

class LoaderLimits : public ::testing::TestWithParam<LoaderLimitCase> {};

int no_edges(node_id) { return 0; }
int one_from_each(node_id) { return 1; }
// Used with 32768 nodes, so that the 32767 edges can reach the distinct targets 1 to 32767. The
// wider variant below needs one node more.
int star_from_0(node_id node) { return node == 0 ? 32767 : 0; }
int star_from_0_too_wide(node_id node) { return node == 0 ? 32768 : 0; }
// With one edge from each node, the in-degree of node 0 equals the node count, its own self-loop
// included.
node_id first_node(node_id, int) { return 0; }
// The last node points one past the end: with three nodes, node 2 leads to 3.
node_id next_node(node_id node, int) { return node_id(node + 1); }
// Adding one skips node 0 and keeps the targets strictly ascending, as the graph requires of a
// loader.
node_id star_from_0_to_others(node_id, int i) { return node_id(i + 1); }

TEST_P(LoaderLimits, AreCheckedBeforeTheGraphIsBuilt) {
    const LoaderLimitCase& c = GetParam();
    SyntheticFeed feed(c.nodes, c.degree, c.target);
    if (c.error == nullptr) {
        ARGraph_impl g(&feed);
        EXPECT_EQ(g.NodeCount(), c.nodes);
    } else {
        // The constructor runs in a child process, since a refused loader ends the process it is
        // built in.
        EXPECT_EXIT(ARGraph_impl g(&feed), ::testing::ExitedWithCode(1), error_output(c.error));
    }
}

// Limits on nodes, out-edges and in-edges are each tried at the largest accepted value and one
// above it. The in-list cases keep every out-list at one edge, so that only the in-degree can be
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderLimits,
    ::testing::Values(
        LoaderLimitCase{"most_nodes", 65535, no_edges, first_node, nullptr},
        LoaderLimitCase{"too_many_nodes", 65536, no_edges, first_node,
                        "ARGraph_impl: node count 65536 outside the limit of 0 to 65535"},
        LoaderLimitCase{"negative_node_count", -1, no_edges, first_node,
                        "ARGraph_impl: node count -1 outside the limit of 0 to 65535"},
        LoaderLimitCase{"widest_out_list", 32768, star_from_0, star_from_0_to_others, nullptr},
        LoaderLimitCase{"too_wide_out_list", 32769, star_from_0_too_wide, star_from_0_to_others,
                        "ARGraph_impl: node 0 has 32768 out-edges, outside the limit of 0 to "
                        "32767"},
        LoaderLimitCase{"widest_in_list", 32767, one_from_each, first_node, nullptr},
        LoaderLimitCase{"too_wide_in_list", 32768, one_from_each, first_node,
                        "ARGraph_impl: node 0 has more in-edges than the limit of 32767"},
        LoaderLimitCase{"target_past_last_node", 3, one_from_each, next_node,
                        "ARGraph_impl: edge 2 -> 3 leads to no node of the 3 nodes"}),
    CaseName());

// Node 0 delivers target 2 and then 1. Both are valid nodes and the counts are within limits, so
// the order alone trips the assertion, and the process aborts instead of exiting with a message.
TEST(LoaderOrder, OutListsNotStrictlyAscendingTripTheInListCount) {
    SyntheticFeed descending(3, [](node_id node) { return node == 0 ? 2 : 0; },
                             [](node_id, int i) { return node_id(2 - i); });
    EXPECT_EXIT(ARGraph_impl g(&descending), ::testing::KilledBySignal(SIGABRT),
                assertion_failure("l==k"));
}

struct MisuseCase {
    const char* name;
    std::function<void(ARGraph_impl&)> misuse;
    // The text of the condition that must fail, which ties each case to one particular check and
    // not just to an abort.
    const char* expression;
};

void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.name; }

class GraphMisuse : public ::testing::TestWithParam<MisuseCase> {};

TEST_P(GraphMisuse, AbortsNamingTheBrokenPrecondition) {
    auto g = make_graph(2, {{0, 1}});
    EXPECT_EXIT(GetParam().misuse(*g), ::testing::KilledBySignal(SIGABRT),
                assertion_failure(GetParam().expression));
}

// Fills the callback argument of VisitOutEdges. The call under test aborts on the node number
// first.
void ignore_edge(ARGraph_impl*, node_id, node_id, void*, void*) {}

// The graph has nodes 0 and 1, so 2 is the first number out of range. Cases with two node
// arguments pair it with a valid 0, so that just the named check can fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphMisuse,
    ::testing::Values(
        MisuseCase{"GetNodeAttr", [](ARGraph_impl& g) { g.GetNodeAttr(2); }, "i<n"},
        MisuseCase{"SetNodeAttr", [](ARGraph_impl& g) { g.SetNodeAttr(2, nullptr, false); }, "i<n"},
        MisuseCase{"InEdgeCount", [](ARGraph_impl& g) { g.InEdgeCount(2); }, "node<n"},
        MisuseCase{"OutEdgeCount", [](ARGraph_impl& g) { g.OutEdgeCount(2); }, "node<n"},
        MisuseCase{"VisitOutEdges",
                   [](ARGraph_impl& g) { g.VisitOutEdges(2, ignore_edge, nullptr); }, "node<n"},
        MisuseCase{"HasEdgeSource", [](ARGraph_impl& g) { g.HasEdge(2, 0); }, "n1<n"},
        MisuseCase{"HasEdgeTarget", [](ARGraph_impl& g) { g.HasEdge(0, 2); }, "n2<n"},
        MisuseCase{"SetEdgeAttrTarget",
                   [](ARGraph_impl& g) { g.SetEdgeAttr(0, 2, nullptr, false); }, "n2<n"}),
    CaseName());

}  // namespace
