// The query's checked view of an index file.

#include <gtest/gtest.h>

#include <sstream>

#include "index_file.h"
#include "mapped_index.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// Writes index bytes to a temporary file, loads them with MappedIndex and checks the outcome. For
// an accepted file, load() fills the labels and the tree, reach() is given a query tree, the
// entries are read node by node, and OMVKIndex writes it all out again, so that a correct load
// gives back the bytes it started from. For a refused file the outcome and the exact problem text
// are compared.
struct Loaded {
    MappedIndex::Outcome outcome;
    std::string problem;
    std::string rewritten;  // the loaded index written again, all entries read
};

// Visits a node, then its children through the sibling links. The recursion stays shallow because
// load() refuses trees more than four levels below the root.
void load_all_entries(MappedIndex& index, OCPTreeNode& node) {
    index.load_entries(node);
    for (OCPTreeNode* child = node.first_child; child; child = child->next_sibling) load_all_entries(index, *child);
}

Loaded load(const std::string& bytes) {
    TempDir dir;
    write_file(dir.file("db.txt.index"), bytes);
    MappedIndex index;
    LabelMap labels;
    OCPTree tree;
    Loaded result;
    result.outcome = index.load(dir.file("db.txt.index"), labels, tree, result.problem);
    if (result.outcome == MappedIndex::Outcome::loaded) {
        // A query tree holding every path of the file reaches all of it.
        std::istringstream whole_file(bytes);
        // The stream reader builds the query from the same bytes, with its own labels and tree, so
        // that the two readers share no state and the query holds the same paths as the file.
        LabelMap query_labels;
        OCPTree query;
        OMVKIndex query_index(query_labels, query);
        whole_file >> query_index;
        index.reach(query, tree);
        load_all_entries(index, *tree.root);
        std::ostringstream out;
        // Refers to the labels and tree that load() filled, so the output shows what was loaded
        // and not the input.
        OMVKIndex whole(labels, tree);
        out << whole;
        result.rewritten = out.str();
    }
    return result;
}

// The sample goes beyond ordinary values: a negative label id, a negative graph id, and a count of
// 2 to the 40th that would be lost in 32 bits.
TEST(MappedIndex, LoadsWhatTheStreamReaderLoads) {
    std::string sample = Bytes()
        .u64(3).label("C", 10).label("N", 32).label("O", 7).u64(0)
        .node(0, 2, {})
        .node(-5, 0, {{-1, 9}})
        .node(10, 1, {{0, 3}, {7, 1}})
        .node(32, 1, {{7, 1ull << 40}})
        .node(10, 0, {{2, 4}});
    EXPECT_EQ(load(sample).outcome, MappedIndex::Outcome::loaded);
    EXPECT_EQ(load(sample).rewritten, sample);
    EXPECT_EQ(load(std::string(36, '\0')).rewritten, std::string(36, '\0'));
    // Unordered and repeated entries are read as a map reads them: the first wins.
    std::string odd = Bytes().u64(0).u64(0).node(0, 1, {}).node(4, 0, {{9, 1}, {2, 5}, {9, 7}});
    // Graph 9 comes twice and keeps its first count, 1, not 7; writing puts graph 2 before it.
    EXPECT_EQ(load(odd).rewritten, Bytes().u64(0).u64(0).node(0, 1, {}).node(4, 0, {{2, 5}, {9, 1}}).str());
}

// Counts must be checked against the bytes left before they are used. The huge ones also rule out
// a check that multiplies first: 2 to the 62nd times any multiple of four wraps to 0 in 64 bits
// and would seem to fit.
TEST(MappedIndex, RefusesDamagedFiles) {
    // The label count takes 8 bytes, "A" with its line end 2 and its id 4, so the reserved word
    // starts at byte 14 and a cut at 17 falls inside it.
    const std::string good = Bytes().u64(1).label("A", 0).u64(0).node(0, 1, {}).node(0, 0, {{0, 1}});
    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"empty", "", "the file ends before the index does"},
        {"35 bytes", std::string(35, '\0'), "the file ends before the index does"},
        {"cut in the last entry", good.substr(0, good.size() - 1), "a node's entry count is larger than the file can hold"},
        {"cut in a record", good.substr(0, good.size() - 14), "a node's child count is larger than the file can hold"},
        {"cut in the reserved word", good.substr(0, 17), "the file ends before the index does"},
        {"cut in a label id", Bytes().u64(2).label("AAAAAA", 0).text("B\n").i32(1).str().substr(0, 26), "the file ends before the index does"},
        {"label count beyond the file", Bytes().u64(1000).label("A", 0).u64(0).node(0, 0, {}), "its label count is larger than the file can hold"},
        {"child count beyond the file", Bytes().u64(0).u64(0).node(0, 3, {}), "a node's child count is larger than the file can hold"},
        {"huge child count", Bytes().u64(0).u64(0).node(0, ~0ull, {}), "a node's child count is larger than the file can hold"},
        {"huge entry count", Bytes().u64(0).u64(0).i32(0).u64(0).u64(1ull << 62), "a node's entry count is larger than the file can hold"},
        {"bytes left over", good + "x", "bytes are left over after its tree"},
        {"five levels", Bytes().u64(0).u64(0).node(0, 1, {}).node(1, 1, {}).node(2, 1, {}).node(3, 1, {}).node(4, 1, {}).node(5, 0, {}),
         "its tree is deeper than four levels below the root"},
    };
    for (const Case& c : cases) {
        Loaded result = load(c.bytes);
        EXPECT_EQ(result.outcome, MappedIndex::Outcome::damaged) << c.name;
        EXPECT_EQ(result.problem, c.problem) << c.name;
    }
    // The deepest tree allowed, one level less than the last case above, so the limit is checked
    // from both sides.
    Loaded four_levels = load(Bytes().u64(0).u64(0).node(0, 1, {}).node(1, 1, {}).node(2, 1, {}).node(3, 1, {}).node(4, 0, {}));
    EXPECT_EQ(four_levels.outcome, MappedIndex::Outcome::loaded);
}

// A path that cannot be opened gives the system's words, and a folder gives a reason of its own;
// both are cannot_open, not damaged. The same objects serve both calls, so the second must replace
// the problem left by the first.
TEST(MappedIndex, TellsAMissingFileFromADamagedOne) {
    MappedIndex index;
    LabelMap labels;
    OCPTree tree;
    std::string problem;
    EXPECT_EQ(index.load("/nonexistent/db.txt.index", labels, tree, problem), MappedIndex::Outcome::cannot_open);
    EXPECT_EQ(problem, "No such file or directory");
    TempDir dir;
    EXPECT_EQ(index.load(dir.path().string(), labels, tree, problem), MappedIndex::Outcome::cannot_open);
    EXPECT_EQ(problem, "not a regular file");
}

}  // namespace
