// The match drivers' search: the exact sequence of state operations, pinned
// against a recursive reference search, and searches as deep as the library
// allows (one level per pattern node, 65,535 nodes) on threads with small
// stacks, which a search recursing per level would overflow.

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "argraph.h"
#include "match.h"
#include "test_graphs.h"
#include "vf2_mono_state.h"

namespace {

// ---------------------------------------------------------------------------
// The sequence of operations.

typedef std::vector<std::string> Trace;

// Passes every operation to the wrapped state and writes it, with the state's
// number (0 for the root, then one per clone) and its arguments and results,
// into a trace. The graph accessors are not search operations and are not
// written.
class TracingState : public State {
public:
    TracingState(State* inner, bool owned, Trace* trace, int* clones)
        : inner_(inner), owned_(owned), trace_(trace), clones_(clones), id_(*clones) {}
    ~TracingState() override {
        log("delete");
        if (owned_)
            delete inner_;
    }

    Graph* GetGraph1() override { return inner_->GetGraph1(); }
    Graph* GetGraph2() override { return inner_->GetGraph2(); }
    bool NextPair(node_id* pn1, node_id* pn2, node_id prev_n1, node_id prev_n2) override {
        bool more = inner_->NextPair(pn1, pn2, prev_n1, prev_n2);
        std::ostringstream os;
        os << "NextPair(" << prev_n1 << ',' << prev_n2 << ")=" << more;
        if (more)
            os << ' ' << *pn1 << ',' << *pn2;
        log(os.str());
        return more;
    }
    bool IsFeasiblePair(node_id node1, node_id node2) override {
        bool feasible = inner_->IsFeasiblePair(node1, node2);
        log("IsFeasiblePair(" + std::to_string(node1) + ',' + std::to_string(node2) +
            ")=" + std::to_string(feasible));
        return feasible;
    }
    void AddPair(node_id node1, node_id node2) override {
        inner_->AddPair(node1, node2);
        log("AddPair(" + std::to_string(node1) + ',' + std::to_string(node2) + ')');
    }
    bool IsGoal() override {
        bool goal = inner_->IsGoal();
        log("IsGoal=" + std::to_string(goal));
        return goal;
    }
    bool IsDead() override {
        bool dead = inner_->IsDead();
        log("IsDead=" + std::to_string(dead));
        return dead;
    }
    int CoreLen() override {
        int n = inner_->CoreLen();
        log("CoreLen=" + std::to_string(n));
        return n;
    }
    void GetCoreSet(node_id* c1, node_id* c2) override {
        inner_->GetCoreSet(c1, c2);
        log("GetCoreSet");
    }
    State* Clone() override {
        State* inner = inner_->Clone();
        ++*clones_;
        log("Clone=" + std::to_string(*clones_));
        return new TracingState(inner, true, trace_, clones_);
    }
    void BackTrack() override {
        inner_->BackTrack();
        log("BackTrack");
    }

private:
    void log(const std::string& what) { trace_->push_back(std::to_string(id_) + ' ' + what); }

    State* inner_;
    bool owned_;
    Trace* trace_;
    int* clones_;
    int id_;
};

// The search as the drivers ran it while they recursed once per level: the
// reference for the order of operations.
bool reference_first(int* pn, node_id* c1, node_id* c2, State* s) {
    if (s->IsGoal()) {
        *pn = s->CoreLen();
        s->GetCoreSet(c1, c2);
        return true;
    }
    if (s->IsDead())
        return false;
    node_id n1 = NULL_NODE, n2 = NULL_NODE;
    bool found = false;
    while (!found && s->NextPair(&n1, &n2, n1, n2)) {
        if (s->IsFeasiblePair(n1, n2)) {
            State* s1 = s->Clone();
            s1->AddPair(n1, n2);
            found = reference_first(pn, c1, c2, s1);
            s1->BackTrack();
            delete s1;
        }
    }
    return found;
}

bool reference_all(node_id* c1, node_id* c2, match_visitor vis, void* usr_data, State* s,
                   int* pcount) {
    if (s->IsGoal()) {
        ++*pcount;
        int n = s->CoreLen();
        s->GetCoreSet(c1, c2);
        return vis(n, c1, c2, usr_data);
    }
    if (s->IsDead())
        return false;
    node_id n1 = NULL_NODE, n2 = NULL_NODE;
    while (s->NextPair(&n1, &n2, n1, n2)) {
        if (s->IsFeasiblePair(n1, n2)) {
            State* s1 = s->Clone();
            s1->AddPair(n1, n2);
            bool stop = reference_all(c1, c2, vis, usr_data, s1, pcount);
            s1->BackTrack();
            delete s1;
            if (stop)
                return true;
        }
    }
    return false;
}

// Writes each match into the trace and asks to stop at the stop_at-th one
// (never when 0).
struct TracingVisitor {
    Trace* trace;
    int stop_at;
    int seen = 0;

    static bool visit(int n, node_id* c1, node_id* c2, void* usr_data) {
        TracingVisitor* self = static_cast<TracingVisitor*>(usr_data);
        std::ostringstream os;
        os << "visit";
        for (int i = 0; i < n; i++)
            os << ' ' << c1[i] << "->" << c2[i];
        bool stop = ++self->seen == self->stop_at;
        os << " stop=" << stop;
        self->trace->push_back(os.str());
        return stop;
    }
};

// What one driver call did to the states, and what it returned.
struct Run {
    Trace trace;
    std::string result;
};

Run run_first(State* root, bool reference) {
    Run run;
    int clones = 0;
    TracingState traced(root, false, &run.trace, &clones);
    size_t room = static_cast<size_t>(root->GetGraph1()->NodeCount()) + 1;
    std::vector<node_id> c1(room), c2(room);
    int n = -1;
    bool found = reference ? reference_first(&n, c1.data(), c2.data(), &traced)
                           : match(&traced, &n, c1.data(), c2.data());
    std::ostringstream os;
    os << "found=" << found << " n=" << n;
    for (int i = 0; found && i < n; i++)
        os << ' ' << c1[static_cast<size_t>(i)] << "->" << c2[static_cast<size_t>(i)];
    run.result = os.str();
    return run;
}

Run run_all(State* root, bool reference, int stop_at) {
    Run run;
    int clones = 0;
    TracingState traced(root, false, &run.trace, &clones);
    TracingVisitor visitor{&run.trace, stop_at};
    int count = 0;
    if (reference) {
        int n = std::max(root->GetGraph1()->NodeCount(), root->GetGraph2()->NodeCount());
        std::vector<node_id> c1(static_cast<size_t>(n) + 1), c2(c1.size());
        reference_all(c1.data(), c2.data(), TracingVisitor::visit, &visitor, &traced, &count);
    } else {
        count = match(&traced, TracingVisitor::visit, &visitor);
    }
    run.result = "count=" + std::to_string(count);
    return run;
}

// The first place where two traces part, for a readable failure.
std::string first_difference(const Trace& expected, const Trace& actual) {
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        i++;
    std::ostringstream os;
    os << "traces of " << expected.size() << " and " << actual.size()
       << " operations part at operation " << i << ": expected '"
       << (i < expected.size() ? expected[i] : "<end>") << "', got '"
       << (i < actual.size() ? actual[i] : "<end>") << "'";
    return os.str();
}

// Runs both drivers and the reference on root: the first match, all matches,
// and all matches stopped at each of the first few; returns what differed, or
// "".
std::string compare_with_reference(State* root) {
    Run expected = run_first(root, true), actual = run_first(root, false);
    if (expected.trace != actual.trace || expected.result != actual.result)
        return "first match: " + first_difference(expected.trace, actual.trace) + "; " +
               expected.result + " / " + actual.result;
    expected = run_all(root, true, 0);
    actual = run_all(root, false, 0);
    if (expected.trace != actual.trace || expected.result != actual.result)
        return "all matches: " + first_difference(expected.trace, actual.trace) + "; " +
               expected.result + " / " + actual.result;
    int count = std::stoi(expected.result.substr(6));
    for (int k = 1; k <= count && k <= 4; k++) {
        expected = run_all(root, true, k);
        actual = run_all(root, false, k);
        if (expected.trace != actual.trace || expected.result != actual.result)
            return "all matches stopped at " + std::to_string(k) + ": " +
                   first_difference(expected.trace, actual.trace) + "; " + expected.result +
                   " / " + actual.result;
    }
    if (root->CoreLen() != 0)
        return "the root was extended";
    return "";
}

struct SmallCase {
    std::vector<int> pattern_labels, target_labels;
    EdgeList pattern_edges, target_edges;
};

SmallCase random_small_case(unsigned seed) {
    std::mt19937 rng(seed);
    auto uniform = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    // Sizes and positions come from the same draws as the other numbers, so
    // each seed keeps its case.
    auto uniform_size = [&uniform](int lo, int hi) {
        return static_cast<size_t>(uniform(lo, hi));
    };
    auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };
    int alphabet = uniform(1, 2);
    double density = std::vector<double>{0.2, 0.4, 0.6}[uniform_size(0, 2)];
    SmallCase c;
    c.target_labels.resize(uniform_size(0, 7));
    for (int& label : c.target_labels)
        label = uniform(0, alphabet - 1);
    for (int a = 0; a < static_cast<int>(c.target_labels.size()); a++)
        for (int b = 0; b < static_cast<int>(c.target_labels.size()); b++)
            if (chance(a == b ? density / 3 : density))
                c.target_edges.emplace_back(a, b);
    c.pattern_labels.resize(uniform_size(0, 5));
    for (int& label : c.pattern_labels)
        label = uniform(0, alphabet - 1);
    for (int a = 0; a < static_cast<int>(c.pattern_labels.size()); a++)
        for (int b = 0; b < static_cast<int>(c.pattern_labels.size()); b++)
            if (a != b && chance(density / 2))
                c.pattern_edges.emplace_back(a, b);
    return c;
}

std::vector<void*> attrs(std::vector<int>& labels) {
    std::vector<void*> result;
    for (int& label : labels)
        result.push_back(&label);
    return result;
}

TEST(MatchSearch, OperationsOnTheStatesAreThoseOfTheRecursiveSearch) {
    int with_matches = 0;
    for (unsigned seed = 7000; seed < 7400; seed++) {
        SmallCase c = random_small_case(seed);
        auto pattern = make_graph(static_cast<int>(c.pattern_labels.size()), c.pattern_edges,
                                  attrs(c.pattern_labels));
        auto target = make_graph(static_cast<int>(c.target_labels.size()), c.target_edges,
                                 attrs(c.target_labels));
        pattern->SetNodeComparator(new IntEqual);
        for (bool rank_vertices : {false, true}) {
            VF2MonoState root(pattern.get(), target.get(), rank_vertices);
            std::string problem = compare_with_reference(&root);
            ASSERT_EQ(problem, "") << "seed " << seed << (rank_vertices ? ", ranked" : "");
            int count = match(&root, [](int, node_id*, node_id*, void*) { return false; }, nullptr);
            with_matches += count > 0;
        }
    }
    // The comparison means something only if many searches reach matches.
    EXPECT_GT(with_matches, 200);
}

// A path 0 -> 1 -> ... -> n-1; with distinct labels, node i carries label
// i. Loaded straight from its description: an ARGEdit would take time
// quadratic in the node count to hand over the node attributes.
struct Path : GraphFeed {
    std::vector<int> labels;
    std::unique_ptr<ARGraph_impl> graph;

    Path(int n, bool distinct_labels) : labels(static_cast<size_t>(n), 0) {
        if (distinct_labels)
            std::iota(labels.begin(), labels.end(), 0);
        graph = std::make_unique<ARGraph<int, void>>(this);
        graph->SetNodeComparator(new IntEqual);
    }

    int NodeCount() override { return static_cast<int>(labels.size()); }
    void* GetNodeAttr(node_id node) override { return &labels[node]; }
    int OutEdgeCount(node_id node) override { return node + 1 < NodeCount() ? 1 : 0; }
    node_id GetOutEdge(node_id node, int, void** pattr) override {
        *pattr = nullptr;
        return static_cast<node_id>(node + 1);
    }
};

TEST(MatchSearch, SearchesDeeperThanTheFramesKeptInTheDriverKeepTheOrder) {
    // Past 64 levels the drivers move their frames to the heap.
    // With one label every shift of the pattern along the target is tried,
    // each to its end: the larger sizes have distinct labels only.
    for (int n : {63, 64, 65, 66, 130, 300}) {
        for (bool distinct_labels : {false, true}) {
            if (n > 66 && !distinct_labels)
                continue;
            Path pattern(n, distinct_labels), target(n + 2, distinct_labels);
            for (bool rank_vertices : {false, true}) {
                VF2MonoState root(pattern.graph.get(), target.graph.get(), rank_vertices);
                EXPECT_EQ(compare_with_reference(&root), "")
                    << n << " nodes" << (distinct_labels ? ", distinct labels" : ", one label")
                    << (rank_vertices ? ", ranked" : "");
            }
        }
    }
}

// A search tree of its own, deeper than its pattern's node count: one
// pattern node, the pair (0, j) for j below the fan-out at each level, and
// the goal at a given depth. Only j = 0 is feasible, but for a few levels
// where j = 1 is too; a state that took j = 1 twice is dead.
class DeepTreeState : public State {
public:
    DeepTreeState(Graph* g, int goal_depth, int fan_out)
        : g_(g), goal_depth_(goal_depth), fan_out_(fan_out) {}

    Graph* GetGraph1() override { return g_; }
    Graph* GetGraph2() override { return g_; }
    bool NextPair(node_id* pn1, node_id* pn2, node_id, node_id prev_n2) override {
        int j = prev_n2 == NULL_NODE ? 0 : prev_n2 + 1;
        if (j >= fan_out_)
            return false;
        *pn1 = 0;
        *pn2 = static_cast<node_id>(j);
        return true;
    }
    bool IsFeasiblePair(node_id, node_id node2) override {
        return node2 == 0 || (node2 == 1 && depth_ % 100 == 50);
    }
    void AddPair(node_id, node_id node2) override {
        depth_++;
        ones_ += node2 == 1;
        added_ = node2;
    }
    bool IsGoal() override { return depth_ == goal_depth_; }
    bool IsDead() override { return ones_ >= 2 && depth_ > 180; }
    // Reported as one pair: how many ones were taken, and the depth.
    int CoreLen() override { return depth_ > 0 ? 1 : 0; }
    void GetCoreSet(node_id* c1, node_id* c2) override {
        if (depth_ > 0) {
            c1[0] = static_cast<node_id>(ones_);
            c2[0] = static_cast<node_id>(depth_);
        }
    }
    State* Clone() override { return new DeepTreeState(*this); }
    void BackTrack() override {
        if (added_ != NULL_NODE) {
            depth_--;
            ones_ -= added_ == 1;
            added_ = NULL_NODE;
        }
    }

private:
    Graph* g_;
    int goal_depth_;
    int fan_out_;
    int depth_ = 0;
    int ones_ = 0;
    node_id added_ = NULL_NODE;
};

TEST(MatchSearch, StateKindsSearchingDeeperThanTheirPatternKeepTheOrder) {
    auto one_node = make_graph(1, {});
    for (int goal_depth : {1, 64, 65, 129, 400}) {
        DeepTreeState root(one_node.get(), goal_depth, 3);
        EXPECT_EQ(compare_with_reference(&root), "") << "goal at depth " << goal_depth;
    }
}

// ---------------------------------------------------------------------------
// Searches on a small stack.

const std::size_t small_stack = 256 * 1024;

void* run_function(void* f) {
    (*static_cast<std::function<void()>*>(f))();
    return nullptr;
}

// Runs f to its end on a new thread with a stack of small_stack bytes.
void on_small_stack(std::function<void()> f) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, small_stack), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, run_function, &f), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);
}

// What the drivers reported on the small stack.
struct Outcome {
    bool found = false;
    int n = -1;
    bool first_is_identity = false;
    int count = -1;
    int visits = 0;
    bool visited_identity = false;
    int core_len_after = -1;

    static bool visit(int pairs, node_id* c1, node_id* c2, void* usr_data) {
        Outcome* self = static_cast<Outcome*>(usr_data);
        self->visits++;
        self->visited_identity = true;
        for (int i = 0; i < pairs; i++)
            self->visited_identity = self->visited_identity && c1[i] == i && c2[i] == i;
        return false;
    }
};

// Both drivers on root, whose pattern has n nodes, on a small stack.
Outcome search_on_small_stack(State* root, int n) {
    Outcome outcome;
    std::vector<node_id> c1(static_cast<size_t>(n)), c2(c1.size());
    on_small_stack([&] {
        outcome.found = match(root, &outcome.n, c1.data(), c2.data());
        outcome.count = match(root, Outcome::visit, &outcome);
        outcome.core_len_after = root->CoreLen();
    });
    outcome.first_is_identity = outcome.found && outcome.n == n;
    for (size_t i = 0; outcome.first_is_identity && i < c1.size(); i++)
        outcome.first_is_identity = c1[i] == i && c2[i] == i;
    return outcome;
}

void expect_identity_only(const Outcome& outcome, int n) {
    EXPECT_TRUE(outcome.found);
    EXPECT_EQ(outcome.n, n);
    EXPECT_TRUE(outcome.first_is_identity);
    EXPECT_EQ(outcome.count, 1);
    EXPECT_EQ(outcome.visits, 1);
    EXPECT_TRUE(outcome.visited_identity);
    EXPECT_EQ(outcome.core_len_after, 0);
}

// The VF2 state through the drivers' direct-call workers. Its NextPair scans
// the nodes below the chosen ones, so a path search costs time quadratic in
// its length: 4,000 levels keep it fast in sanitized builds, and need several
// times the small stack when the search recurses per level.
TEST(MatchSearch, Vf2PathOfFourThousandNodesIsFoundInItselfOnASmallStack) {
    const int n = 4000;
    Path path(n, true);
    for (bool rank_vertices : {false, true}) {
        VF2MonoState root(path.graph.get(), path.graph.get(), rank_vertices);
        expect_identity_only(search_on_small_stack(&root, n), n);
    }
}

// Maps pattern node i at depth i, to a target node with an edge from the
// target of node i-1 (to any target node at depth 0), under the pattern's
// node comparator: a search of paths whose steps take constant time, so that
// a pattern of the library's largest size is searched quickly.
class PathWalkState : public State {
public:
    PathWalkState(Graph* pattern, Graph* target)
        : g1_(pattern), g2_(target), image_(std::make_shared<std::vector<node_id>>()),
          used_(std::make_shared<std::vector<bool>>(target->NodeCount(), false)) {}

    Graph* GetGraph1() override { return g1_; }
    Graph* GetGraph2() override { return g2_; }
    bool NextPair(node_id* pn1, node_id* pn2, node_id, node_id prev_n2) override {
        int depth = CoreLen();
        if (depth >= g1_->NodeCount())
            return false;
        *pn1 = static_cast<node_id>(depth);
        if (depth == 0) {
            int next = prev_n2 == NULL_NODE ? 0 : prev_n2 + 1;
            if (next >= g2_->NodeCount())
                return false;
            *pn2 = static_cast<node_id>(next);
            return true;
        }
        node_id from = image_->back();
        for (int i = 0; i < g2_->OutEdgeCount(from); i++) {
            node_id to = g2_->GetOutEdge(from, i);
            if (prev_n2 == NULL_NODE || to > prev_n2) {
                *pn2 = to;
                return true;
            }
        }
        return false;
    }
    bool IsFeasiblePair(node_id node1, node_id node2) override {
        return !(*used_)[node2] &&
               g1_->CompatibleNode(g1_->GetNodeAttr(node1), g2_->GetNodeAttr(node2));
    }
    void AddPair(node_id, node_id node2) override {
        image_->push_back(node2);
        (*used_)[node2] = true;
        added_ = true;
    }
    bool IsGoal() override { return CoreLen() == g1_->NodeCount(); }
    bool IsDead() override { return false; }
    int CoreLen() override { return static_cast<int>(image_->size()); }
    void GetCoreSet(node_id* c1, node_id* c2) override {
        for (size_t i = 0; i < image_->size(); i++) {
            c1[i] = static_cast<node_id>(i);
            c2[i] = (*image_)[i];
        }
    }
    State* Clone() override {
        PathWalkState* clone = new PathWalkState(*this);
        clone->added_ = false;
        return clone;
    }
    void BackTrack() override {
        if (added_) {
            (*used_)[image_->back()] = false;
            image_->pop_back();
            added_ = false;
        }
    }

private:
    Graph* g1_;
    Graph* g2_;
    std::shared_ptr<std::vector<node_id>> image_;
    std::shared_ptr<std::vector<bool>> used_;
    bool added_ = false;
};

// The drivers' workers over any state kind, 65,535 levels deep.
TEST(MatchSearch, PathOfTheLargestSizeIsFoundInItselfOnASmallStack) {
    const int n = 65535;
    Path path(n, true);
    PathWalkState root(path.graph.get(), path.graph.get());
    expect_identity_only(search_on_small_stack(&root, n), n);
}

}  // namespace
