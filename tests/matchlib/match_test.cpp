/*
 * Runs the overloads of match() on small graphs and compares the results with known mappings or
 * with a full search. Collector travels through the search as the untyped user pointer and records
 * each visited match, so a test can check the matches, their order and the returned count
 * together. The form without a visitor fills two parallel arrays instead. Interrupt is passed in
 * the same way as Collector, and a search it cuts short must yield a prefix of the full result.
 */
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "match.h"
#include "test_graphs.h"
#include "vf2_mono_state.h"

namespace {

typedef std::vector<std::pair<int, int>> Mapping;

// Collects every match and asks to stop at the stop_at-th one (never when 0).
struct Collector {
    int stop_at = 0;
    std::vector<Mapping> matches;

    static bool visit(int n, node_id* c1, node_id* c2, void* usr_data) {
        Collector* self = static_cast<Collector*>(usr_data);
        Mapping m;
        for (int i = 0; i < n; i++)
            m.emplace_back(c1[i], c2[i]);
        // The match is stored before the size is compared, so the one that triggers the stop is
        // kept too. With stop_at 0 the comparison cannot hold, since the size is at least 1 here.
        self->matches.push_back(m);
        return static_cast<int>(self->matches.size()) == self->stop_at;
    }
};

class PathInTarget : public ::testing::Test {
protected:
    // The pattern edge 0->1 occurs three times; the first-added pair is the
    // pattern node 0, so matches come out by its target.
    std::unique_ptr<ARGraph_impl> pattern = make_graph(2, {{0, 1}});
    // Edge 3->0 is listed first although its match comes last, which shows that the order follows
    // node numbers and not insertion.
    std::unique_ptr<ARGraph_impl> target = make_graph(4, {{3, 0}, {1, 2}, {2, 0}});
    // Built from raw pointers to both graphs, so it must stay declared after them: members are
    // initialized in declaration order and destroyed in reverse.
    VF2MonoState root{pattern.get(), target.get(), false};
    const std::vector<Mapping> all = {{{0, 1}, {1, 2}}, {{0, 2}, {1, 0}}, {{0, 3}, {1, 0}}};
};

TEST_F(PathInTarget, AllMatchesAreVisitedInOrderOfTheFirstAddedPairsTarget) {
    Collector collector;
    EXPECT_EQ(match(&root, Collector::visit, &collector), 3);
    EXPECT_EQ(collector.matches, all);
}

TEST_F(PathInTarget, FirstMatchIsTheFirstOfAllMatches) {
    int n = -1;
    node_id c1[2], c2[2];
    ASSERT_TRUE(match(&root, &n, c1, c2));
    // Stops the test if n is wrong, because the next line reads both slots of arrays that start
    // uninitialized.
    ASSERT_EQ(n, 2);
    EXPECT_EQ((Mapping{{c1[0], c2[0]}, {c1[1], c2[1]}}), all[0]);
}

TEST_F(PathInTarget, VisitorAskingToStopOnItsKthCallEndsTheSearchThere) {
    for (int k = 1; k <= 3; k++) {
        Collector collector;
        collector.stop_at = k;
        EXPECT_EQ(match(&root, Collector::visit, &collector), k);
        EXPECT_EQ(collector.matches, std::vector<Mapping>(all.begin(), all.begin() + k));
    }
}

TEST_F(PathInTarget, RootStateIsUnchangedAndCanBeSearchedAgain) {
    Collector first, second;
    match(&root, Collector::visit, &first);
    int n;
    node_id c1[2], c2[2];
    // This search ends at its first match with two more left, so an early exit must restore the
    // root just as a full run does.
    ASSERT_TRUE(match(&root, &n, c1, c2));
    match(&root, Collector::visit, &second);
    EXPECT_EQ(root.CoreLen(), 0);
    EXPECT_EQ(second.matches, first.matches);
}

TEST(Match, DeadRootYieldsNothingAndNeverCallsTheVisitor) {
    auto pattern = make_graph(3, {});
    auto target = make_graph(2, {});
    VF2MonoState root(pattern.get(), target.get(), false);
    Collector collector;
    EXPECT_EQ(match(&root, Collector::visit, &collector), 0);
    EXPECT_TRUE(collector.matches.empty());

    int n = -1;
    node_id c1[3] = {7, 7, 7}, c2[3] = {7, 7, 7};
    EXPECT_FALSE(match(&root, &n, c1, c2));
    EXPECT_EQ(n, -1);
    EXPECT_EQ(c1[0], 7);
    EXPECT_EQ(c2[0], 7);
}

TEST(Match, EmptyPatternMatchesOnceWithNoPairs) {
    auto pattern = make_graph(0, {});
    auto target = make_graph(2, {{0, 1}});
    VF2MonoState root(pattern.get(), target.get(), false);
    Collector collector;
    EXPECT_EQ(match(&root, Collector::visit, &collector), 1);
    EXPECT_EQ(collector.matches, std::vector<Mapping>{Mapping{}});

    int n = -1;
    // A match without pairs has nothing to store, so null arrays will do; n still has to be set to
    // 0.
    EXPECT_TRUE(match(&root, &n, nullptr, nullptr));
    EXPECT_EQ(n, 0);
}

TEST(Match, NodeLabelsThroughThePatternsComparatorRestrictTheMatches) {
    // Of the four directed target edges only 0->1 leads from label 1 to label 2, as the pattern
    // edge does; without labels all four would match.
    int labels[] = {1, 2, 1, 2, 2};
    auto pattern = make_graph(2, {{0, 1}}, {&labels[0], &labels[1]});
    auto target =
        make_graph(3, both_ways({{0, 1}, {1, 2}}), {&labels[2], &labels[3], &labels[4]});
    pattern->SetNodeComparator(new IntEqual);
    VF2MonoState root(pattern.get(), target.get(), false);
    Collector collector;
    EXPECT_EQ(match(&root, Collector::visit, &collector), 1);
    EXPECT_EQ(collector.matches, (std::vector<Mapping>{{{0, 0}, {1, 1}}}));
}

}  // namespace

namespace {

// A clique of `n` nodes of one label searched in itself: n! matches, enough
// feasible pairs to reach the interrupt many times.
struct CliqueSearch {
    std::unique_ptr<ARGraph_impl> graph;
    explicit CliqueSearch(int n) {
        EdgeList edges;
        for (int a = 0; a < n; a++)
            for (int b = 0; b < n; b++)
                if (a != b) edges.emplace_back(a, b);
        graph = make_graph(n, edges);
    }
};

struct Interrupt {
    int calls = 0;
    int answer_true_at = 0;  // never when 0
    static bool ask(void* self) {
        Interrupt* interrupt = static_cast<Interrupt*>(self);
        // The count is raised before the comparison, so 1 means the first call. Only that one call
        // answers true; a search that asked again would be told to go on.
        return ++interrupt->calls == interrupt->answer_true_at;
    }
};

TEST(SearchInterrupt, IsAskedNowAndThenAndEndsTheSearchWhenItSaysSo) {
    CliqueSearch clique(7);  // 5040 matches
    Collector plain;
    VF2MonoState plain_root(clique.graph.get(), clique.graph.get(), false);
    ASSERT_EQ(match(&plain_root, Collector::visit, &plain), 5040);

    // Never saying yes changes nothing: the same matches in the same order.
    Interrupt patient;
    Collector heard;
    VF2MonoState root(clique.graph.get(), clique.graph.get(), false);
    EXPECT_EQ(match(&root, Collector::visit, &heard, Interrupt::ask, &patient), 5040);
    EXPECT_EQ(heard.matches, plain.matches);
    ASSERT_GT(patient.calls, 1);

    // Saying yes ends it: what was visited is a prefix of the whole.
    Interrupt impatient;
    impatient.answer_true_at = 1;
    Collector cut;
    VF2MonoState cut_root(clique.graph.get(), clique.graph.get(), false);
    int count = match(&cut_root, Collector::visit, &cut, Interrupt::ask, &impatient);
    EXPECT_EQ(impatient.calls, 1);
    // How far the search gets before it is first asked is not fixed here, so count is only bounded
    // and then used as the prefix length.
    EXPECT_LT(count, 5040);
    EXPECT_EQ(cut.matches, std::vector<Mapping>(plain.matches.begin(), plain.matches.begin() + count));
}

}  // namespace
