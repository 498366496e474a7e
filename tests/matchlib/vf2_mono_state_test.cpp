/*
 * Checks VF2MonoState one step at a time, with full searches only for the self-loop cases: which
 * pairs NextPair offers, which of them IsFeasiblePair accepts, and how AddPair, Clone and
 * BackTrack change the mapping. A newly constructed state has no pairs, AddPair extends it by one,
 * and the pairs offered next depend on those already mapped. Tables of small graphs feed the
 * parameterized tests, and the last table breaks the preconditions of these calls on purpose and
 * expects an abort.
 */
#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "match.h"
#include "test_graphs.h"
#include "vf2_mono_state.h"

namespace {

typedef std::vector<std::pair<int, int>> PairList;

// Every pair NextPair offers on s, in order.
PairList candidates(State& s) {
    PairList result;
    // NULL_NODE for both nodes starts the enumeration; each pair returned is then passed back as
    // the previous one, so the calls walk on from it until NextPair returns false.
    node_id n1 = NULL_NODE, n2 = NULL_NODE;
    while (s.NextPair(&n1, &n2, n1, n2))
        result.emplace_back(n1, n2);
    return result;
}

// The pairs NextPair offers with the feasibility of each, which together
// describe everything the search reads from the shared arrays.
std::vector<std::pair<std::pair<int, int>, bool>> snapshot(State& s) {
    std::vector<std::pair<std::pair<int, int>, bool>> result;
    for (const auto& p : candidates(s))
        result.push_back({p, s.IsFeasiblePair(static_cast<node_id>(p.first),
                                               static_cast<node_id>(p.second))});
    return result;
}

TEST(VF2MonoState, IsDeadWhenThePatternHasMoreNodesThanTheTarget) {
    auto pattern = make_graph(3, {});
    auto target = make_graph(2, {});
    VF2MonoState s(pattern.get(), target.get(), false);
    EXPECT_TRUE(s.IsDead());
}

TEST(VF2MonoState, IsAGoalAtOnceForAPatternWithoutNodes) {
    auto pattern = make_graph(0, {});
    auto target = make_graph(2, {});
    VF2MonoState s(pattern.get(), target.get(), false);
    EXPECT_TRUE(s.IsGoal());
    EXPECT_EQ(s.CoreLen(), 0);
}

// Pattern node 0 is mapped onto target node 0; then the pair (1, 1) is tried.
struct FeasibilityCase {
    // Becomes part of the test's name through CaseName, so it must be unique within its table and
    // use only letters, digits and underscores.
    const char* name;
    EdgeList pattern_edges;
    EdgeList target_edges;
    bool feasible;
};

// GoogleTest picks this overload up when it prints a parameter, so a failure shows the case's name
// and not the bytes of the struct.
void PrintTo(const FeasibilityCase& c, std::ostream* os) { *os << c.name; }

class SecondPair : public ::testing::TestWithParam<FeasibilityCase> {};

TEST_P(SecondPair, IsFeasibleExactlyWhenEdgesAndLookAheadAllowIt) {
    auto pattern = make_graph(3, GetParam().pattern_edges);
    auto target = make_graph(3, GetParam().target_edges);
    VF2MonoState s(pattern.get(), target.get(), false);
    ASSERT_TRUE(s.IsFeasiblePair(0, 0));
    s.AddPair(0, 0);
    EXPECT_EQ(s.IsFeasiblePair(1, 1), GetParam().feasible);
}

// Feasible does not mean that a match follows. In new_neighbour_has_room the target edge runs 2->1
// against the pattern's 1->2; the look-ahead only counts one unmapped neighbour on each side and
// accepts, while the later pair (2, 2) would fail for lack of an edge 1->2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondPair,
    ::testing::Values(
        FeasibilityCase{"same_direction", {{0, 1}}, {{0, 1}}, true},
        FeasibilityCase{"direction_counts", {{0, 1}}, {{1, 0}}, false},
        FeasibilityCase{"extra_target_edges_allowed", {{0, 1}}, {{0, 1}, {1, 0}, {1, 1}}, true},
        // Pattern 1 has the new neighbour 2; target 1's only neighbour is
        // mapped, so the total count forbids the pair.
        FeasibilityCase{"new_neighbour_needs_room", {{0, 1}, {1, 2}}, {{0, 1}}, false},
        FeasibilityCase{"new_neighbour_has_room", {{0, 1}, {1, 2}}, {{0, 1}, {2, 1}}, true}),
    CaseName());

// A pattern self-loop is never looked up in the target, but it counts as an
// unmapped neighbour once per direction, so the target node needs two
// unmapped neighbour edges of its own.
struct SelfLoopCase {
    const char* name;
    int target_nodes;
    EdgeList target_edges;
    int matches;
};

void PrintTo(const SelfLoopCase& c, std::ostream* os) { *os << c.name; }

class PatternSelfLoop : public ::testing::TestWithParam<SelfLoopCase> {};

// Returning false lets the search run on, so match() returns the number of all matches. The user
// pointer is not read, hence the null passed for it.
bool keep_going(int, node_id*, node_id*, void*) { return false; }

TEST_P(PatternSelfLoop, IsCountedByTheLookAheadButNeverRequired) {
    auto pattern = make_graph(1, {{0, 0}});
    auto target = make_graph(GetParam().target_nodes, GetParam().target_edges);
    VF2MonoState s(pattern.get(), target.get(), false);
    EXPECT_EQ(match(&s, keep_going, nullptr), GetParam().matches);
}

// With one pattern node the result is the number of target nodes that have room for its two
// counts. In the last case node 0 has two edges to unmapped nodes and passes, while nodes 1 and 2
// have one each and fail, which gives 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternSelfLoop,
    ::testing::Values(SelfLoopCase{"bare_node", 1, {}, 0},
                      SelfLoopCase{"node_with_self_loop", 1, {{0, 0}}, 1},
                      SelfLoopCase{"one_neighbour_edge", 2, {{0, 1}}, 0},
                      SelfLoopCase{"two_neighbour_edges_without_loop", 3, {{0, 1}, {0, 2}}, 1}),
    CaseName());

TEST(NextPair, PairsOnePatternNodeWithTheTargetNodesInAscendingOrder) {
    auto pattern = make_graph(2, {});
    auto target = make_graph(3, {});
    VF2MonoState s(pattern.get(), target.get(), false);
    // Pattern node 1 is never offered at this depth.
    EXPECT_EQ(candidates(s), (PairList{{0, 0}, {0, 1}, {0, 2}}));
}

// Pattern node 0 (of 3) is mapped onto target node 0 (of 4); NextPair then
// draws both nodes from the first terminal-set kind that is non-empty on both
// sides: predecessors and successors at once, then successors, then
// predecessors.
struct TerminalSetCase {
    const char* name;
    EdgeList pattern_edges;
    EdgeList target_edges;
    PairList expected;
};

void PrintTo(const TerminalSetCase& c, std::ostream* os) { *os << c.name; }

class NextPairAfterFirstPair : public ::testing::TestWithParam<TerminalSetCase> {};

TEST_P(NextPairAfterFirstPair, DrawsFromTheFirstNonEmptyTerminalSets) {
    auto pattern = make_graph(3, GetParam().pattern_edges);
    auto target = make_graph(4, GetParam().target_edges);
    VF2MonoState s(pattern.get(), target.get(), false);
    s.AddPair(0, 0);
    EXPECT_EQ(candidates(s), GetParam().expected);
}

// In the first two cases pattern node 2 is offered although node 1 is unmapped and lower, since
// terminal sets come before node numbers. In the successors case pattern node 0 has no
// predecessor, so the combined kind is empty there and the successors 1 and 3 of target node 0 are
// paired with pattern node 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextPairAfterFirstPair,
    ::testing::Values(
        // Pattern 2 is both a successor and a predecessor, pattern 1 only a
        // successor; target 1 is only a successor.
        TerminalSetCase{"both", {{0, 1}, {0, 2}, {2, 0}}, {{0, 1}, {0, 2}, {2, 0}, {0, 3}, {3, 0}},
                        {{2, 2}, {2, 3}}},
        // Target 2 is only a predecessor.
        TerminalSetCase{"successors", {{0, 2}}, {{0, 1}, {0, 3}, {2, 0}}, {{2, 1}, {2, 3}}},
        TerminalSetCase{"predecessors", {{1, 0}}, {{2, 0}, {3, 0}, {0, 1}}, {{1, 2}, {1, 3}}}),
    CaseName());

TEST(NextPair, WithTheNodeOrderStartsAtItsFirstUnmappedNode) {
    // The order puts the joined nodes 1 and 2 before isolated node 0.
    auto pattern = make_graph(3, both_ways({{1, 2}}));
    auto target = make_graph(3, both_ways({{0, 1}}));
    VF2MonoState ranked(pattern.get(), target.get(), true);
    VF2MonoState plain(pattern.get(), target.get(), false);
    // NextPair does not test feasibility: (1, 2) is offered although target node 2 has no edges.
    EXPECT_EQ(candidates(ranked), (PairList{{1, 0}, {1, 1}, {1, 2}}));
    EXPECT_EQ(candidates(plain), (PairList{{0, 0}, {0, 1}, {0, 2}}));
}

TEST(Clone, AddPairAndBackTrackOnACloneLeaveTheParentAsItWas) {
    auto pattern = make_graph(3, {{0, 1}, {1, 2}, {2, 0}});
    auto target = make_graph(4, both_ways({{0, 1}, {1, 2}, {2, 0}, {2, 3}}));
    VF2MonoState root(pattern.get(), target.get(), false);
    root.AddPair(0, 0);
    auto before = snapshot(root);

    State* child = root.Clone();
    child->AddPair(1, 1);
    EXPECT_EQ(child->CoreLen(), 2);
    // The clone works on arrays it shares with root, so its pair has to be taken back before it is
    // deleted; otherwise root would still see node 1 as mapped.
    child->BackTrack();
    delete child;

    EXPECT_EQ(snapshot(root), before);
    EXPECT_EQ(root.CoreLen(), 1);
    node_id c1[1], c2[1];
    root.GetCoreSet(c1, c2);
    EXPECT_EQ(std::make_pair(c1[0], c2[0]), std::make_pair(node_id(0), node_id(0)));
}

struct StateMisuseCase {
    const char* name;
    int pattern_nodes;
    int target_nodes;
    std::function<void(VF2MonoState&)> misuse;
    // Text of the failing assertion, matched character by character, so even a change of spacing
    // in the library's assert breaks the case.
    const char* expression;
};

void PrintTo(const StateMisuseCase& c, std::ostream* os) { *os << c.name; }

class StateMisuse : public ::testing::TestWithParam<StateMisuseCase> {};

TEST_P(StateMisuse, AbortsNamingTheBrokenPrecondition) {
    auto pattern = make_graph(GetParam().pattern_nodes, {});
    auto target = make_graph(GetParam().target_nodes, {});
    VF2MonoState s(pattern.get(), target.get(), false);
    // The misuse runs in a child process, so the abort ends that process and the remaining cases
    // still run.
    EXPECT_EXIT(GetParam().misuse(s), ::testing::KilledBySignal(SIGABRT),
                assertion_failure(GetParam().expression));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateMisuse,
    ::testing::Values(
        StateMisuseCase{"feasible_pattern_node_out_of_range", 2, 2,
                        [](VF2MonoState& s) { s.IsFeasiblePair(2, 0); }, "node1<n1"},
        StateMisuseCase{"feasible_target_node_out_of_range", 2, 2,
                        [](VF2MonoState& s) { s.IsFeasiblePair(0, 2); }, "node2<n2"},
        StateMisuseCase{"feasible_pattern_node_mapped", 2, 2,
                        [](VF2MonoState& s) {
                            s.AddPair(0, 0);
                            s.IsFeasiblePair(0, 1);
                        },
                        "core_1[node1]==NULL_NODE"},
        StateMisuseCase{"feasible_target_node_mapped", 2, 2,
                        [](VF2MonoState& s) {
                            s.AddPair(0, 0);
                            s.IsFeasiblePair(1, 0);
                        },
                        "core_2[node2]==NULL_NODE"},
        StateMisuseCase{"add_pattern_node_out_of_range", 2, 2,
                        [](VF2MonoState& s) { s.AddPair(2, 0); }, "node1<n1"},
        StateMisuseCase{"add_target_node_out_of_range", 2, 2,
                        [](VF2MonoState& s) { s.AddPair(0, 2); }, "node2<n2"},
        StateMisuseCase{"add_past_pattern_size", 1, 2,
                        [](VF2MonoState& s) {
                            s.AddPair(0, 0);
                            // Pattern node 0 is used again because node 1 would be out of range in
                            // a pattern of one node; with core_len 1 and n1 1 it is the size check
                            // that fails.
                            s.AddPair(0, 1);
                        },
                        "core_len<n1"},
        StateMisuseCase{"add_past_target_size", 2, 1,
                        [](VF2MonoState& s) {
                            s.AddPair(0, 0);
                            s.AddPair(1, 0);
                        },
                        "core_len<n2"},
        StateMisuseCase{"backtrack_two_pairs", 2, 2,
                        [](VF2MonoState& s) {
                            s.AddPair(0, 0);
                            s.AddPair(1, 1);
                            // A state may take back one pair at most: after two additions to a
                            // state that began at 0 the difference is 2. This is why a search
                            // needs a clone for each pair it adds.
                            s.BackTrack();
                        },
                        "core_len - orig_core_len <= 1"},
        StateMisuseCase{"backtrack_without_pair", 2, 2, [](VF2MonoState& s) { s.BackTrack(); },
                        "added_node1 != NULL_NODE"}),
    CaseName());

}  // namespace
