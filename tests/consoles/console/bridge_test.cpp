// Converting console graphs for the matching library, and the match lines.

#include <gtest/gtest.h>

#include <sstream>

#include "consoles/console/match_manager.h"
#include "engine/verify/candidate_verification.h"
#include "engine/verify/omvk_match.h"

namespace {

TEST(Bridge, NumbersNodesDenselyInAscendingOrder) {
    MstlGraph graph(0);
    graph.insertNode(3, 1);
    graph.insertNode(10, 2);
    graph.insertNode(7, 1);
    graph.insertEdge(3, 10);
    graph.insertEdge(10, 10);
    graph.insertEdge(7, 42);  // 42 exists only through the edge: label -1
    OMVKMatch::vnode_map_t map;
    std::unique_ptr<OMVKMatch::MstlARGraph> converted(OMVKMatch::convertGraf(graph, map));
    // The node numbers 3, 7, 10 and 42 become 0 to 3, whatever the order of insertion. The edge 3
    // to 10 is therefore looked up as 0 to 2 below, and only in that direction.
    EXPECT_EQ(map.node_to_id, (std::map<node_id, int>{{0, 3}, {1, 7}, {2, 10}, {3, 42}}));
    ASSERT_EQ(converted->NodeCount(), 4);
    EXPECT_TRUE(converted->HasEdge(0, 2));
    EXPECT_FALSE(converted->HasEdge(2, 0));
    EXPECT_TRUE(converted->HasEdge(2, 2));
    EXPECT_TRUE(converted->HasEdge(1, 3));
    EXPECT_EQ(*static_cast<int*>(converted->GetNodeAttr(3)), -1);
    // The attribute is the address of the label inside `graph`, not a copy, so `graph` has to
    // outlive the converted graph.
    EXPECT_EQ(converted->GetNodeAttr(1), &graph.nodes[7].label);
    OMVKMatch::VIntegerComparator same_label;
    // Nodes 0 and 1 keep their label 1 at different addresses, so this passes only if the values
    // are compared.
    EXPECT_TRUE(same_label.compatible(converted->GetNodeAttr(0), converted->GetNodeAttr(1)));
    EXPECT_FALSE(same_label.compatible(converted->GetNodeAttr(0), converted->GetNodeAttr(2)));
}

TEST(Bridge, AGraphWithoutNodesConvertsToAnEmptyGraph) {
    MstlGraph graph(0);
    OMVKMatch::vnode_map_t map;
    std::unique_ptr<OMVKMatch::MstlARGraph> converted(OMVKMatch::convertGraf(graph, map));
    EXPECT_EQ(converted->NodeCount(), 0);
}

TEST(MatchVisitor, WritesOneLinePerMatch) {
    std::ostringstream out;
    my_visitor_data_t data(out);
    data.graph_id = 5;
    // Maps the dense numbers back to those of the database graph: the last entry of c2 is 3, and
    // node_numbers[3] is 12.
    data.node_numbers = {3, 4, 7, 12};
    node_id c1[] = {0, 1, 2}, c2[] = {0, 1, 3};
    EXPECT_FALSE(my_visitor(3, c1, c2, &data));
    // A match of no pairs still gets its line, with the graph number and the tab.
    EXPECT_FALSE(my_visitor(0, c1, c2, &data));
    EXPECT_EQ(out.str(), "5\t0:3 1:4 2:12\n5\t\n");
}

TEST(MatchLimits, NamesWhatTheLibraryCannotHold) {
    MstlGraph small(0);
    small.insertNode(0);
    EXPECT_EQ(omvik::matching_limit_exceeded(small).text(), "");
    MstlGraph star(0);
    // The star has 32769 nodes, well below the node limit, and 32768 edges leaving node 0, one
    // more than allowed. That way only the edge limit can be reported.
    for (int i = 0; i <= 32768; ++i) star.insertNode(0);
    for (int i = 1; i <= 32768; ++i) star.insertEdge(0, i);
    EXPECT_EQ(omvik::matching_limit_exceeded(star).text(), "node 0 has more than the 32767 edges in one direction the matching library holds");
    MstlGraph many(0);
    for (int i = 0; i < 65536; ++i) many.insertNode(0);
    EXPECT_EQ(omvik::matching_limit_exceeded(many).text(), "it has 65536 nodes, more than the 65535 the matching library holds");
}

}  // namespace
