// Randomized cross-check of the VF2 search against exhaustive enumeration:
// thousands of tiny directed pattern/target pairs with node and edge labels,
// half of them with the pattern planted in the target. Pattern self-loops are
// left out here (their look-ahead rule has its own table of cases); target
// self-loops are in.

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "match.h"
#include "rank_vertices.h"
#include "test_graphs.h"
#include "vf2_mono_state.h"

namespace {

// Case i uses base_seed + i, and a failure prints that sum, so random_case can rebuild the failing
// case alone.
const unsigned base_seed = 20240611;
const int case_count = 3000;

// Node numbers index node_labels, and edge_labels[k] belongs to edges[k], so the two edge vectors
// must grow together.
struct LabelledGraph {
    std::vector<int> node_labels;
    EdgeList edges;
    std::vector<int> edge_labels;

    int size() const { return static_cast<int>(node_labels.size()); }
    int label(int node) const { return node_labels[static_cast<size_t>(node)]; }

    // The graph's attributes point into this object, which must outlive it.
    std::unique_ptr<ARGraph_impl> build() {
        // These are addresses of vector elements: adding labels after build could move them and
        // leave the graph's attributes dangling.
        std::vector<void*> node_attrs, edge_attrs;
        for (int& label : node_labels)
            node_attrs.push_back(&label);
        for (int& label : edge_labels)
            edge_attrs.push_back(&label);
        return make_graph(size(), edges, node_attrs, edge_attrs);
    }

    std::string describe() const {
        std::ostringstream os;
        os << size() << " nodes, labels";
        for (int label : node_labels)
            os << ' ' << label;
        os << "; edges";
        for (size_t k = 0; k < edges.size(); k++)
            os << ' ' << edges[k].first << "->" << edges[k].second << '/' << edge_labels[k];
        return os.str();
    }
};

struct RandomCase {
    LabelledGraph pattern, target;
};

RandomCase random_case(unsigned seed) {
    // All draws come from this one generator in a fixed order. Adding, removing or reordering a
    // draw changes what the later ones return, and so changes the cases behind the seeds.
    std::mt19937 rng(seed);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Sizes and positions come from the same draws as the other numbers, so
    // each seed keeps its case.
    auto uniform_size = [&uniform](int lo, int hi) {
        return static_cast<size_t>(uniform(lo, hi));
    };
    auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };
    // With an alphabet of 1 all labels are equal, so only the edges restrict the matches.
    int node_alphabet = uniform(1, 3), edge_alphabet = uniform(1, 2);
    double density = std::vector<double>{0.15, 0.3, 0.5}[uniform_size(0, 2)];

    RandomCase c;
    LabelledGraph& target = c.target;
    target.node_labels.resize(uniform_size(0, 7));
    for (int& label : target.node_labels)
        label = uniform(0, node_alphabet - 1);
    // Each ordered pair is visited once, so no edge occurs twice. A self-loop gets half the chance
    // of another edge: 0.15 at density 0.3.
    for (int a = 0; a < target.size(); a++)
        for (int b = 0; b < target.size(); b++)
            if (chance(a == b ? density / 2 : density)) {
                target.edges.emplace_back(a, b);
                target.edge_labels.push_back(uniform(0, edge_alphabet - 1));
            }

    LabelledGraph& pattern = c.pattern;
    // An empty target takes the other branch even when the draw says planted, since a planted
    // pattern needs at least one target node.
    if (chance(0.5) && target.size() > 0) {
        // Planted: pattern node i stands for target node image[i], so at
        // least one monomorphism exists.
        std::vector<int> image(target.node_labels.size());
        std::iota(image.begin(), image.end(), 0);
        std::shuffle(image.begin(), image.end(), rng);
        // Cutting a shuffled list of all target nodes leaves distinct ones, which makes the
        // planted mapping injective. With image {4, 0, 6}, pattern nodes 0, 1 and 2 stand for
        // target nodes 4, 0 and 6.
        image.resize(uniform_size(1, std::min(5, target.size())));
        for (int node : image)
            pattern.node_labels.push_back(target.label(node));
        // Only some of the target's edges are copied, each with its label. Leaving one out keeps
        // the planted mapping valid, because a monomorphism allows extra edges in the target.
        for (size_t a = 0; a < image.size(); a++)
            for (size_t b = 0; b < image.size(); b++)
                for (size_t k = 0; k < target.edges.size(); k++)
                    if (a != b && target.edges[k] == std::make_pair(image[a], image[b]) &&
                        chance(0.7)) {
                        pattern.edges.emplace_back(static_cast<int>(a), static_cast<int>(b));
                        pattern.edge_labels.push_back(target.edge_labels[k]);
                    }
    } else {
        // May be 0: an empty pattern has exactly one match, the empty mapping, whatever the target
        // is.
        pattern.node_labels.resize(uniform_size(0, 5));
        for (int& label : pattern.node_labels)
            label = uniform(0, node_alphabet - 1);
        for (int a = 0; a < pattern.size(); a++)
            for (int b = 0; b < pattern.size(); b++)
                if (a != b && chance(density)) {
                    pattern.edges.emplace_back(a, b);
                    pattern.edge_labels.push_back(uniform(0, edge_alphabet - 1));
                }
    }
    return c;
}

// image[p] is the target node of pattern node p.
typedef std::vector<int> Mapping;

// Every injective label-preserving mapping under which each pattern edge
// lands on a target edge of the same direction and label, in lexicographic
// order.
std::vector<Mapping> all_monomorphisms(const LabelledGraph& pattern, const LabelledGraph& target) {
    const size_t pattern_nodes = pattern.node_labels.size();
    const size_t target_nodes = target.node_labels.size();
    // Node numbers are ints, as in EdgeList and Mapping; where they index,
    // they are never negative.
    auto at = [](int node) { return static_cast<size_t>(node); };
    // Label of the edge from row to column, or -1 for none. Generated labels start at 0, so a
    // missing edge and a wrong label both fail the same comparison in consistent.
    std::vector<std::vector<int>> target_edge(target_nodes, std::vector<int>(target_nodes, -1));
    for (size_t k = 0; k < target.edges.size(); k++)
        target_edge[at(target.edges[k].first)][at(target.edges[k].second)] = target.edge_labels[k];

    std::vector<Mapping> result;
    Mapping image(pattern_nodes, -1);
    std::vector<bool> used(target_nodes, false);
    // Skips edges with an end still at -1, so it also works on partial mappings. A violation among
    // assigned nodes can't be mended deeper down, so cutting the branch there loses no match.
    auto consistent = [&]() {
        for (size_t k = 0; k < pattern.edges.size(); k++) {
            int a = image[at(pattern.edges[k].first)], b = image[at(pattern.edges[k].second)];
            if (a >= 0 && b >= 0 && target_edge[at(a)][at(b)] != pattern.edge_labels[k])
                return false;
        }
        return true;
    };
    // Gives pattern node p an image once nodes 0 to p-1 have theirs. The lambda takes itself as an
    // argument because it can't use its own name while its auto type is being deduced.
    auto extend = [&](auto& self, size_t p) -> void {
        if (p == pattern_nodes) {
            result.push_back(image);
            return;
        }
        // Trying targets in ascending order for ascending p yields the lexicographic order that
        // check compares with its sorted matches.
        for (size_t t = 0; t < target_nodes; t++) {
            if (used[t] || target.node_labels[t] != pattern.node_labels[p])
                continue;
            image[p] = static_cast<int>(t);
            used[t] = true;
            if (consistent())
                self(self, p + 1);
            // Both undo steps are needed: used frees the target for later branches, and a stale
            // image[p] would make consistent judge edges of a node that has no image yet.
            used[t] = false;
            image[p] = -1;
        }
    };
    extend(extend, size_t{0});
    return result;
}

typedef std::vector<std::pair<node_id, node_id>> PairPath;

// Passes every operation to the wrapped state and keeps the pairs added
// along the current search path, so each match can be seen with the order in
// which its pairs were added.
class RecordingState : public State {
public:
    // owned tells whether the destructor deletes inner: false for a root that lives on the
    // caller's stack, true for the states made by Clone.
    RecordingState(State* inner, bool owned, PairPath* path)
        : inner_(inner), owned_(owned), path_(path) {}
    ~RecordingState() override {
        if (owned_)
            delete inner_;
    }

    Graph* GetGraph1() override { return inner_->GetGraph1(); }
    Graph* GetGraph2() override { return inner_->GetGraph2(); }
    bool NextPair(node_id* pn1, node_id* pn2, node_id prev_n1, node_id prev_n2) override {
        return inner_->NextPair(pn1, pn2, prev_n1, prev_n2);
    }
    bool IsFeasiblePair(node_id node1, node_id node2) override {
        return inner_->IsFeasiblePair(node1, node2);
    }
    void AddPair(node_id node1, node_id node2) override {
        inner_->AddPair(node1, node2);
        path_->emplace_back(node1, node2);
    }
    bool IsGoal() override { return inner_->IsGoal(); }
    bool IsDead() override { return inner_->IsDead(); }
    int CoreLen() override { return inner_->CoreLen(); }
    void GetCoreSet(node_id* c1, node_id* c2) override { inner_->GetCoreSet(c1, c2); }
    // The clone shares the path instead of copying it. That fits a depth-first search, where a
    // clone's pair is taken back before its parent tries the next one.
    State* Clone() override { return new RecordingState(inner_->Clone(), true, path_); }
    // Removes the last pair, so it must be called once for each AddPair and in reverse order;
    // pop_back on an empty path is undefined.
    void BackTrack() override {
        inner_->BackTrack();
        path_->pop_back();
    }

private:
    State* inner_;
    bool owned_;
    PairPath* path_;
};

// path keeps the pairs in the order the search added them, image holds the same match indexed by
// pattern node.
struct Visit {
    PairPath path;
    Mapping image;
    bool core_set_ascending;
};

// RecordingState updates path during the search while visit copies it. pattern_size has no initial
// value and must be set before the search starts.
struct Recorder {
    PairPath path;
    size_t pattern_size;
    std::vector<Visit> visits;

    static bool visit(int n, node_id* c1, node_id* c2, void* usr_data) {
        Recorder* self = static_cast<Recorder*>(usr_data);
        // Copies the path, since the search goes on changing it. A pattern node missing from the
        // core set stays at -1 and so can't equal an expected mapping.
        Visit v{self->path, Mapping(self->pattern_size, -1), true};
        for (int i = 0; i < n; i++) {
            v.image[c1[i]] = c2[i];
            if (i > 0 && c1[i - 1] >= c1[i])
                v.core_set_ascending = false;
        }
        self->visits.push_back(v);
        // False asks the driver to go on, so all matches are recorded.
        return false;
    }
};

std::string describe(const Mapping& image) {
    std::ostringstream os;
    os << '[';
    for (size_t p = 0; p < image.size(); p++)
        os << (p ? " " : "") << p << "->" << image[p];
    os << ']';
    return os.str();
}

// Checks both drivers on one case; returns what went wrong, or "".
std::string check(RandomCase& c, bool rank_vertices) {
    auto pattern = c.pattern.build();
    auto target = c.target.build();
    pattern->SetNodeComparator(new IntEqual);
    pattern->SetEdgeComparator(new IntEqual);
    std::vector<Mapping> expected = all_monomorphisms(c.pattern, c.target);

    // The same root serves all the searches below, so each of them has to leave it unextended for
    // the next.
    VF2MonoState root(pattern.get(), target.get(), rank_vertices);
    Recorder recorder;
    recorder.pattern_size = c.pattern.node_labels.size();
    RecordingState recording_root(&root, false, &recorder.path);
    int count = match(&recording_root, Recorder::visit, &recorder);

    std::vector<Mapping> found;
    for (const Visit& v : recorder.visits)
        found.push_back(v.image);
    // Sorting a copy separates the two questions: which matches were found is checked here, with
    // duplicates showing up as a size difference, while found keeps the visiting order for later.
    std::vector<Mapping> sorted = found;
    std::sort(sorted.begin(), sorted.end());
    if (sorted != expected || count != static_cast<int>(expected.size())) {
        std::ostringstream os;
        os << "expected " << expected.size() << " matches, driver counted " << count << ":";
        for (const Mapping& m : expected)
            os << ' ' << describe(m);
        os << "\nvisited:";
        for (const Mapping& m : found)
            os << ' ' << describe(m);
        return os.str();
    }

    for (size_t i = 0; i < recorder.visits.size(); i++) {
        const Visit& v = recorder.visits[i];
        if (!v.core_set_ascending)
            return "pattern nodes not ascending in match " + describe(v.image);
        Mapping from_path(c.pattern.node_labels.size(), -1);
        for (const auto& pair : v.path)
            from_path[pair.first] = pair.second;
        if (from_path != v.image)
            return "core set differs from the pairs added for " + describe(v.image);
        if (i == 0) {
            // The first match has no predecessor to compare with, so only its starting node is
            // checked: the first ranked vertex with ranking on, node 0 without. The path is empty
            // for an empty pattern.
            std::unique_ptr<node_id[]> order(RankVerticesByFrequency(pattern.get()));
            if (!v.path.empty() && v.path[0].first != (rank_vertices ? order[0] : 0))
                return "first pattern node tried is " + std::to_string(v.path[0].first);
            continue;
        }
        // Depth first: after the shared prefix, the same pattern node with a
        // higher target.
        const PairPath& prev = recorder.visits[i - 1].path;
        size_t d = 0;
        // After (0,1) (1,2) (2,4), the path (0,1) (1,3) (2,0) is in order: they part at d = 1 on
        // the same pattern node 1, and 3 is above 2. Later pairs don't count. Only v.path bounds
        // the loop, so prev must be as long.
        while (d < v.path.size() && v.path[d] == prev[d])
            d++;
        if (d == v.path.size() || v.path[d].first != prev[d].first ||
            v.path[d].second <= prev[d].second)
            return "match " + describe(v.image) + " out of order after " +
                   describe(recorder.visits[i - 1].image);
    }

    // The drivers search a bare VF2MonoState through direct calls and the
    // wrapped one through the State interface: the same visits either way.
    Recorder direct;
    // Nothing fills direct.path, as no RecordingState is involved, so only the images, their order
    // and the count are compared.
    direct.pattern_size = c.pattern.node_labels.size();
    int direct_count = match(&root, Recorder::visit, &direct);
    std::vector<Mapping> direct_found;
    for (const Visit& v : direct.visits)
        direct_found.push_back(v.image);
    if (direct_count != count || direct_found != found)
        return "the bare root visited " + std::to_string(direct.visits.size()) +
               " matches, the wrapped one " + std::to_string(found.size());

    for (State* s0 : {static_cast<State*>(&root), static_cast<State*>(&recording_root)}) {
        int n = -1;
        // The extra element keeps data() pointing at real storage when the pattern is empty.
        std::vector<node_id> c1(c.pattern.node_labels.size() + 1), c2(c1.size());
        bool any = match(s0, &n, c1.data(), c2.data());
        std::string which = s0 == &root ? "bare" : "wrapped";
        if (any != !expected.empty())
            return "first-match driver on the " + which + " root returned " +
                   std::string(any ? "true" : "false");
        if (any) {
            Mapping first(c.pattern.node_labels.size(), -1);
            for (int i = 0; i < n; i++)
                first[c1[static_cast<size_t>(i)]] = c2[static_cast<size_t>(i)];
            // Compared with found[0], the first match visited, and not with expected[0]: with
            // ranking on, the search may not start at pattern node 0, so its first match needn't
            // be the lexicographically smallest.
            if (n != c.pattern.size() || first != found[0])
                return "first-match driver on the " + which + " root found " + describe(first) +
                       ", not " + describe(found[0]);
        }
    }
    return "";
}

TEST(MatchCrossCheck, ReportsExactlyTheMonomorphismsInDepthFirstOrder) {
    int with_matches = 0;
    for (int i = 0; i < case_count; i++) {
        unsigned seed = base_seed + static_cast<unsigned>(i);
        RandomCase c = random_case(seed);
        // Ranking may change the order of the search but not the set of matches, so both settings
        // are held to the same enumeration.
        for (bool rank_vertices : {false, true}) {
            std::string problem = check(c, rank_vertices);
            if (!problem.empty()) {
                ADD_FAILURE() << "seed " << seed << (rank_vertices ? ", ranked" : ", unranked")
                              << "\npattern: " << c.pattern.describe()
                              << "\ntarget: " << c.target.describe() << "\n"
                              << problem;
                // Stops at the first failing case, which keeps the output to one pattern and
                // target.
                return;
            }
        }
        // A case is planted with chance 1/2 times 7/8 for a non-empty target, about 1,312 of
        // 3,000, which leaves room above the 1,000 that the check below requires to be exceeded.
        with_matches += all_monomorphisms(c.pattern, c.target).empty() ? 0 : 1;
    }
    // The generator must keep producing cases with matches for the order
    // checks to mean anything.
    EXPECT_GT(with_matches, case_count / 3);
}

}  // namespace
