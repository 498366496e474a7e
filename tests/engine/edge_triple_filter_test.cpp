// The edge-triple counts of a database, their file and the filter they make:
// what a graph counts, which candidates a query's labelled edges keep, and
// every way the file can be damaged.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/indexing/edge_triple_count.h"
#include "engine/io/mapped_file.h"
#include "engine/query/edge_triple_filter.h"
#include "engine/query/edge_triples.h"
#include "tests/support/test_support.h"

using namespace omvik;
using testing_support::TempDir;

namespace {

// g0: a labelled loop, a C=O and a C-O; g1: two C=O (and an unlabelled
// loop); g2: an O=C written the other way; g3: a C-r-C that is no loop;
// g4: a C=N; g5: an unlabelled C-O.
const char* const kDatabase =
    "#g0 3 C O C 3 0 0:r 0 1:= 2 1:-\n"
    "#g1 4 C O O C 3 0 1:= 0 2:= 3 3\n"
    "#g2 2 O C 1 0 1:=\n"
    "#g3 2 C C 1 0 1:r\n"
    "#g4 2 C N 1 0 1:=\n"
    "#g5 2 C O 1 0 1\n";

// Counting works from an open descriptor, so the text goes through a real file. The result says
// whether counts were made, and `counts` receives them.
TripleCounting count_text(const TempDir& dir, const std::string& text, EdgeTripleCounts& counts) {
    testing_support::write_file(dir.file("db.txt"), text);
    const int fd = ::open(dir.file("db.txt").c_str(), O_RDONLY);
    const TripleCounting counting = count_edge_triples(fd, counts);
    ::close(fd);
    return counting;
}

// `bytes` read as a triples file.
SidecarRead read_bytes(const TempDir& dir, const std::string& bytes, EdgeTriples& triples) {
    testing_support::write_file(dir.file("db.txt.index.triples"), bytes);
    MappedFile file;
    file.open(dir.file("db.txt.index.triples"), false);
    // The mapping is handed over with the file, since graph counts are read from it later, after
    // this function has returned.
    return triples.read(std::move(file));
}

// EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot stand
// in a function that returns one.
EdgeTripleCounts fixture_counts(const TempDir& dir) {
    EdgeTripleCounts counts;
    EXPECT_EQ(count_text(dir, kDatabase, counts), TripleCounting::counted);
    return counts;
}

// Three different values, so fields swapped in writing or reading would show.
const FileStamp kStamp{123, 456, 789};

}  // namespace

// Ids follow first appearance in the text. A triple is one end's label, the edge label, the other
// end's label and whether it is a loop: {0, 1, 2, false} is C=N. The unlabelled loop in g1 and the
// unlabelled edge in g5 add nothing.
TEST(EdgeTripleCount, CountsEachGraphsLabelledEdgesByTheirUnorderedEndLabelsAndLoops) {
    TempDir dir;
    const EdgeTripleCounts counts = fixture_counts(dir);
    EXPECT_EQ(counts.node_labels, (std::vector<std::string>{"C", "O", "N"}));
    EXPECT_EQ(counts.edge_labels, (std::vector<std::string>{"r", "=", "-"}));
    // C-r-C loop, C=O, C-O, C-r-C, C=N; an O=C is a C=O.
    EXPECT_EQ(counts.triples, (std::vector<EdgeTriple>{{0, 0, 0, true}, {0, 1, 1, false}, {0, 2, 1, false},
                                                         {0, 0, 0, false}, {0, 1, 2, false}}));
    // Graph g owns the entries from graph_first[g] up to graph_first[g + 1]. g1 has 3 to 4, the
    // single entry {1, 2}: triple 1, C=O, twice. g5 has 7 to 7, nothing.
    EXPECT_EQ(counts.graph_first, (std::vector<uint64_t>{0, 3, 4, 5, 6, 7, 7}));
    EXPECT_EQ(counts.entries, (std::vector<TripleCount>{{0, 1}, {1, 1}, {2, 1}, {1, 2}, {1, 1}, {3, 1}, {4, 1}}));
}

// Having no labels and being unreadable are separate outcomes. One bad graph makes the whole text
// unreadable, even after a good one, as in the last case.
TEST(EdgeTripleCount, HasNothingToCountWithoutEdgeLabelsAndRefusesWhatAQueryCannotRead) {
    const struct {
        const char* name;
        const char* text;
        TripleCounting counting;
    } cases[] = {
        {"no label", "#g0 2 C O 1 0 1\n", TripleCounting::no_edge_labels},
        {"a ':' in a node label only", "#g0 2 C:1 O 1 0 1\n", TripleCounting::no_edge_labels},
        {"an empty label", "#g0 2 C O 1 0 1:\n", TripleCounting::unreadable},
        {"one edge with two labels", "#g0 2 C O 2 0 1:= 1 0:-\n", TripleCounting::unreadable},
        {"a graph cut short", "#g0 2 C O 1 0 1:=\n#g1 2 C\n", TripleCounting::unreadable},
    };
    TempDir dir;
    for (const auto& c : cases) {
        EdgeTripleCounts counts;
        EXPECT_EQ(count_text(dir, c.text, counts), c.counting) << c.name;
    }
}

// Writes the counts and the stamp, reads them back from the file and expects both unchanged.
TEST(EdgeTriplesFile, ReadsBackTheCountsItWasWrittenFrom) {
    TempDir dir;
    const EdgeTripleCounts counts = fixture_counts(dir);
    EdgeTriples triples;
    ASSERT_EQ(read_bytes(dir, edge_triples_bytes(counts, kStamp), triples).outcome, SidecarOutcome::loaded);
    EXPECT_EQ(triples.database(), kStamp);
    EdgeTripleCounts read;
    ASSERT_TRUE(triples.read_all(read));
    EXPECT_EQ(read, counts);
}

TEST(EdgeTripleNeeds, KeepExactlyTheGraphsHoldingEveryLabelledEdgeOfTheQuery) {
    const int kUndeclared = -1;
    // The query's labels in ids of its own, not the file's.
    LabelMap labels;
    // Here N is 0 and C is 2, while the file has C 0 and N 2, so labels must be matched by their
    // text. S is in no graph of the file.
    const int n = labels.getLabel("N"), o = labels.getLabel("O"), c = labels.getLabel("C"), s = labels.getLabel("S");
    EdgeLabelIds edge_ids;
    // These also differ from the file's ids (r 0, = 1), and "#" is not in the file at all.
    const int32_t dbl = edge_ids.learn("="), ring = edge_ids.learn("r"), triple = edge_ids.learn("#");
    // A graph stays if it holds each needed triple at least as often as the query does. Two C=O
    // leave only g1, since g0 and g2 hold one each. For C={O,N}, g0, g1 and g2 qualify through the
    // O and g4 through the N. The r edge between two C nodes keeps g3 but not g0, whose r is a
    // loop.
    const struct {
        const char* name;
        // The label ids each query node may take; an edge is met by any pairing of its ends'
        // labels.
        AcceptableLabels nodes;
        std::vector<LabelledEdge> edges;
        std::vector<int32_t> kept;
    } cases[] = {
        {"one C=O, either way written", {{0, {c}}, {1, {o}}}, {{0, 1, dbl}}, {0, 1, 2}},
        {"O=C", {{0, {o}}, {1, {c}}}, {{0, 1, dbl}}, {0, 1, 2}},
        {"two C=O need two", {{0, {c}}, {1, {o}}, {2, {o}}}, {{0, 1, dbl}, {0, 2, dbl}}, {1}},
        {"a labelled loop needs a loop", {{0, {c}}}, {{0, 0, ring}}, {0}},
        {"an edge needs no loop", {{0, {c}}, {1, {c}}}, {{0, 1, ring}}, {3}},
        {"a label no edge has", {{0, {c}}, {1, {o}}}, {{0, 1, triple}}, {}},
        {"a node label the file lacks", {{0, {c}}, {1, {s}}}, {{0, 1, dbl}}, {}},
        {"an unlabelled edge needs nothing", {{0, {c}}, {1, {o}}}, {{0, 1, kNoEdgeLabel}}, {0, 1, 2, 3, 4, 5}},
        {"an undeclared end needs nothing", {{0, {c}}, {1, {kUndeclared}}}, {{0, 1, dbl}}, {0, 1, 2, 3, 4, 5}},
        {"a set of labels is met by any of them", {{0, {c}}, {1, {o, n}}}, {{0, 1, dbl}}, {0, 1, 2, 4}},
        {"a set of one", {{0, {c}}, {1, {n}}}, {{0, 1, dbl}}, {4}},
    };
    TempDir dir;
    EdgeTriples triples;
    ASSERT_EQ(read_bytes(dir, edge_triples_bytes(fixture_counts(dir), kStamp), triples).outcome, SidecarOutcome::loaded);
    for (const auto& k : cases) {
        std::vector<int32_t> candidates{0, 1, 2, 3, 4, 5, 6};  // 6: a graph the file does not count
        drop_unmet_candidates(EdgeTripleNeeds(triples, labels, k.edges, edge_ids, k.nodes), candidates);
        std::vector<int32_t> expected = k.kept;
        // Nothing is known of graph 6, so the filter may not rule it out.
        expected.push_back(6);
        EXPECT_EQ(candidates, expected) << k.name;
    }
    // Damage can come up while counts are being read, so this shows that no result above rested on
    // a damaged file.
    EXPECT_FALSE(triples.damage());
}

// A count that reaches the cap means "at least this many" and cannot rule a graph out. One below
// the cap is still exact, and here too small for 300 edges.
TEST(EdgeTripleNeeds, TakeACountOverTheCapForAsManyEdgesAsTheyNeed) {
    EdgeTripleCounts counts;
    counts.node_labels = {"C"};
    counts.edge_labels = {"-"};
    counts.triples = {{0, 0, 0, false}};
    // One entry for each of the two graphs, both for the only triple.
    counts.graph_first = {0, 1, 2};
    counts.entries = {{0, 300}, {0, EdgeTriples::kCountCap - 1}};
    TempDir dir;
    EdgeTriples triples;
    ASSERT_EQ(read_bytes(dir, edge_triples_bytes(counts, kStamp), triples).outcome, SidecarOutcome::loaded);
    LabelMap labels;
    const int c = labels.getLabel("C");
    EdgeLabelIds edge_ids;
    const int32_t single = edge_ids.learn("-");
    // A chain of 300 single bonds.
    AcceptableLabels nodes{{0, {c}}};
    std::vector<LabelledEdge> edges;
    // 300 edges in a chain join 301 nodes, numbered 0 to 300.
    for (int i = 1; i <= 300; ++i) {
        nodes[i] = {c};
        edges.push_back({i - 1, i, single});
    }
    std::vector<int32_t> candidates{0, 1};
    drop_unmet_candidates(EdgeTripleNeeds(triples, labels, edges, edge_ids, nodes), candidates);
    EXPECT_EQ(candidates, std::vector<int32_t>{0});
}

// Some damage is found as the file is opened, some only when the counts of a graph in the damaged
// block are asked for. Each case names the graph that brings it out: the last entry belongs to g4,
// as g5 has none, so a change near the end of the file shows there.
TEST(EdgeTriplesFile, SaysEachWayItIsDamaged) {
    TempDir dir;
    const EdgeTripleCounts counts = fixture_counts(dir);
    const std::string whole = edge_triples_bytes(counts, kStamp);
    EdgeTripleCounts unordered = counts;
    // graph_first[1] is 3, so g1 would run from 3 back to 1. The bytes are written from these
    // counts, checksums included, so only the check on the order can notice.
    unordered.graph_first[2] = 1;  // g1's entries begin inside g0's
    // The graph table and the entries close the file, in rows of equal width, so its start is
    // found by counting back 7 + 7 rows from the end.
    const std::size_t graph_table = whole.size() - (counts.graph_first.size() + counts.entries.size()) * EdgeTriples::kRowWidth;
    // Returns a copy of the good file with a single bit turned over at that position, so each case
    // has just one fault.
    const auto flipped = [&](std::size_t at) {
        std::string bytes = whole;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
        return bytes;
    };
    // Damage found as the file is read, or (graph >= 0) as that graph's counts are.
    const struct {
        const char* name;
        std::string bytes;
        int graph;
        const char* why;
    } cases[] = {
        {"another magic", flipped(0), -1, "it is not an omvik edge-triple file"},
        {"another version", flipped(8), -1, "it is of a version this omvik does not read"},
        {"a header cut short", whole.substr(0, 40), -1, "it ends before its fields do"},
        {"a header byte changed", flipped(14), -1, "its checksum does not match its bytes"},
        {"the tables cut short", whole.substr(0, whole.size() - 1), -1, "it ends before its fields do"},
        {"a byte more", whole + "x", -1, "bytes are left over after its fields"},
        {"a graph table byte changed", flipped(graph_table + 8), 0, "a block of its graph table does not match its checksum"},
        {"an entry byte changed", flipped(whole.size() - 2), 4, "a block of its entries does not match its checksum"},
        {"graphs that overlap", edge_triples_bytes(unordered, kStamp), 1, "its graph table does not cover its entries in order"},
    };
    for (const auto& c : cases) {
        EdgeTriples triples;
        const SidecarRead read = read_bytes(dir, c.bytes, triples);
        if (c.graph < 0) {
            EXPECT_EQ(read.outcome, SidecarOutcome::damaged) << c.name;
            EXPECT_EQ(read.problem.text(), c.why) << c.name;
            continue;
        }
        // Opening succeeds despite the damage, because these blocks are checked only when they are
        // read.
        ASSERT_EQ(read.outcome, SidecarOutcome::loaded) << c.name;
        std::vector<TripleCount> one;
        // The call fails instead of giving wrong counts, and damage() keeps the reason.
        EXPECT_FALSE(triples.counts_of(static_cast<std::size_t>(c.graph), one)) << c.name;
        EXPECT_EQ(triples.damage().text(), c.why) << c.name;
    }
}
