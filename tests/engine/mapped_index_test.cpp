// The query's checked view of an index file.

#include <gtest/gtest.h>

#include <sstream>

#include "engine/paths/index_streams.h"
#include "engine/query/mapped_index.h"
#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

// What one load leaves behind for the checks. It holds plain values and strings only, so it stays
// usable after the index, the tree and the temporary directory inside load are gone. When the
// outcome is anything but loaded, rewritten stays empty.
struct Loaded {
    omvik::MappedIndex::Outcome outcome;
    std::string problem;
    std::string rewritten;  // the loaded index written again, all entries read
};

// Goes through the tree in pre-order, reading a node's entries before its children's. It follows
// only nodes that are already linked under the given one, so the index must have reached them
// before this is called.
void load_all_entries(omvik::MappedIndex& index, OCPTreeNode& node) {
    index.load_entries(node);
    for (OCPTreeNode* child = node.first_child; child; child = child->next_sibling) load_all_entries(index, *child);
}

Loaded load(const std::string& bytes) {
    // Declared first and therefore destroyed last, after the index that was loaded from a file in
    // it.
    TempDir dir;
    write_file(dir.file("db.txt.index"), bytes);
    omvik::MappedIndex index;
    LabelMap labels;
    OCPTree tree;
    Loaded result;
    omvik::MappedIndex::Loaded loaded = index.load(dir.file("db.txt.index"), labels, tree);
    result.outcome = loaded.outcome;
    result.problem = loaded.problem.text();
    // Only a loaded index can be walked and written. For other outcomes the function returns with
    // the outcome and the problem text alone.
    if (result.outcome == omvik::MappedIndex::Outcome::loaded) {
        // A query tree holding every path of the file reaches all of it.
        std::istringstream whole_file(bytes);
        // The query gets a dictionary and tree of its own, filled by the stream reader from the
        // same bytes. The labels and tree that the index filled stay separate, so the text written
        // below shows what the index loaded and not what the stream reader did.
        LabelMap query_labels;
        OCPTree query;
        OMVKIndex query_index(query_labels, query);
        whole_file >> query_index;
        index.reach(query, tree);
        // Has to follow reach and come before the writing: the walk needs the nodes in place, and
        // the output needs their entries.
        load_all_entries(index, *tree.root);
        std::ostringstream out;
        OMVKIndex whole(labels, tree);
        out << whole;
        result.rewritten = out.str();
    }
    return result;
}

// The index the stream operators load from `bytes`, written again.
std::string stream_rewritten(const std::string& bytes) {
    // Serves as the reference for input that is not in its final form. Such bytes cannot be
    // compared with themselves, because reading sorts the entries and drops repeats.
    std::istringstream in(bytes);
    LabelMap labels;
    OCPTree tree;
    OMVKIndex index(labels, tree);
    in >> index;
    std::ostringstream out;
    out << index;
    return out.str();
}

TEST(MappedIndex, LoadsWhatTheStreamReaderLoads) {
    // Node records lie in pre-order: the root 0 has children -5 and 10, then 10 leads to 32 and
    // that to another 10. The sample covers a negative label, a negative graph number and a count
    // of 2^40, which does not fit in 32 bits.
    std::string sample = Bytes()
        .u64(3).label("C", 10).label("N", 32).label("O", 7).u64(0)
        .node(0, 2, {})
        .node(-5, 0, {{-1, 9}})
        .node(10, 1, {{0, 3}, {7, 1}})
        .node(32, 1, {{7, 1ull << 40}})
        .node(10, 0, {{2, 4}});
    EXPECT_EQ(load(sample).outcome, omvik::MappedIndex::Outcome::loaded);
    EXPECT_EQ(load(sample).rewritten, sample);
    // The smallest complete index: 8 bytes of label count, 8 of reserved word and a root record of
    // 4 + 8 + 8 bytes make 36. One byte less is a case in RefusesDamagedFiles.
    EXPECT_EQ(load(std::string(36, '\0')).rewritten, std::string(36, '\0'));
    // Unordered and repeated entries are read as a map reads them: the first wins.
    std::string odd = Bytes().u64(0).u64(0).node(0, 1, {}).node(4, 0, {{9, 1}, {2, 5}, {9, 7}});
    EXPECT_EQ(load(odd).rewritten, Bytes().u64(0).u64(0).node(0, 1, {}).node(4, 0, {{2, 5}, {9, 1}}).str());
}

TEST(MappedIndex, ReadsEntriesOutOfOrderAsTheStreamReaderDoes) {
    // Descending, with repeated graphs: sorted by graph, the first entry of a graph kept.
    std::string small = Bytes().u64(0).u64(0).node(0, 1, {})
        .node(3, 0, {{9, 1}, {7, 2}, {9, 3}, {5, 4}, {7, 5}, {5, 6}, {-3, 7}, {2, 8}, {2, 9}});
    Loaded loaded = load(small);
    ASSERT_EQ(loaded.outcome, omvik::MappedIndex::Outcome::loaded);
    // Graph 9 comes with counts 1 and 3 and keeps 1, graph 5 with 4 and 6 and keeps 4. The
    // negative graph sorts to the front, so graph numbers are compared as signed values.
    EXPECT_EQ(loaded.rewritten, Bytes().u64(0).u64(0).node(0, 1, {}).node(3, 0, {{-3, 7}, {2, 8}, {5, 4}, {7, 2}, {9, 1}}).str());
    EXPECT_EQ(loaded.rewritten, stream_rewritten(small));
    // Ascending with a repeat, then a step back: the repeat's first entry still counts.
    std::string late = Bytes().u64(0).u64(0).node(0, 1, {}).node(3, 0, {{1, 1}, {1, 2}, {4, 3}, {2, 4}, {1, 5}, {4, 6}});
    EXPECT_EQ(load(late).rewritten, Bytes().u64(0).u64(0).node(0, 1, {}).node(3, 0, {{1, 1}, {2, 4}, {4, 3}}).str());
    EXPECT_EQ(load(late).rewritten, stream_rewritten(late));
    // Many entries in several nodes: each graph three times, counting down, the
    // first pass over the graphs descending and the others ascending.
    Bytes many;
    many.u64(2).label("A", 0).label("B", 1).u64(0).node(0, 2, {});
    for (int32_t label : {0, 1}) {
        const int32_t graphs = 500;
        many.i32(label).u64(0).u64(3 * graphs);
        // Counts run down from 1500 without repeating, so each entry can be told apart. For label
        // 0 the first pass gives graph g the count 1001 + g, and that is the one to survive. Had a
        // later pass won, the count would be 1000 or less.
        uint64_t count = 3 * graphs;
        for (int32_t g = graphs - 1; g >= 0; --g) many.i32(g * (label + 1)).u64(count--);
        for (int pass = 0; pass < 2; ++pass)
            for (int32_t g = 0; g < graphs; ++g) many.i32(g * (label + 1)).u64(count--);
    }
    loaded = load(many);
    ASSERT_EQ(loaded.outcome, omvik::MappedIndex::Outcome::loaded);
    EXPECT_EQ(loaded.rewritten, stream_rewritten(many));
    // Each of the two nodes loses two of its three entries per graph, 1000 entries of 12 bytes, so
    // the result is 24000 bytes shorter. This catches the case where both readers keep the repeats
    // and still agree.
    EXPECT_EQ(loaded.rewritten.size(), many.str().size() - 2 * 2 * 500 * 12);
}

TEST(MappedIndex, RefusesDamagedFiles) {
    // Its last 12 bytes are the only entry and the 20 before them the child's record. Cutting 14
    // bytes thus ends inside that record, and the problem is reported as the root's child count,
    // since the one promised child no longer fits.
    const std::string good = Bytes().u64(1).label("A", 0).u64(0).node(0, 1, {}).node(0, 0, {{0, 1}});
    // Each case pairs damaged bytes with the exact problem text, so it also fixes which check
    // speaks first. The huge entry count guards against overflow: 2^62 entries of 12 bytes are 3 *
    // 2^64 bytes, which wraps to 0 in 64 bits and would look as if it fitted.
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
        {"children out of label order", Bytes().u64(0).u64(0).node(0, 2, {}).node(5, 0, {}).node(3, 0, {}),
         "a node's children are not in ascending label order"},
        {"children with one label twice", Bytes().u64(0).u64(0).node(0, 2, {}).node(4, 0, {}).node(4, 0, {}),
         "a node's children are not in ascending label order"},
        {"children out of order past a subtree", Bytes().u64(0).u64(0).node(0, 2, {}).node(5, 1, {}).node(9, 0, {}).node(3, 0, {}),
         "a node's children are not in ascending label order"},
        {"grandchildren out of label order", Bytes().u64(0).u64(0).node(0, 1, {}).node(1, 2, {}).node(7, 0, {}).node(6, 0, {}),
         "a node's children are not in ascending label order"},
        {"a label text twice", Bytes().u64(2).label("A", 0).label("A", 1).u64(0).node(0, 0, {}),
         "its dictionary repeats a label text"},
        {"a label id twice", Bytes().u64(3).label("A", 1).label("B", 0).label("C", 1).u64(0).node(0, 0, {}),
         "its dictionary repeats a label id"},
    };
    for (const Case& c : cases) {
        Loaded result = load(c.bytes);
        EXPECT_EQ(result.outcome, omvik::MappedIndex::Outcome::damaged) << c.name;
        EXPECT_EQ(result.problem, c.problem) << c.name;
    }
    // The accepted side of the depth limit: labels 1 to 4 lie on four levels below the root, one
    // fewer than in the "five levels" case.
    Loaded four_levels = load(Bytes().u64(0).u64(0).node(0, 1, {}).node(1, 1, {}).node(2, 1, {}).node(3, 1, {}).node(4, 0, {}));
    EXPECT_EQ(four_levels.outcome, omvik::MappedIndex::Outcome::loaded);
}

TEST(MappedIndex, TellsAMissingFileFromADamagedOne) {
    omvik::MappedIndex index;
    LabelMap labels;
    OCPTree tree;
    omvik::MappedIndex::Loaded absent = index.load("/nonexistent/db.txt.index", labels, tree);
    EXPECT_EQ(absent.outcome, omvik::MappedIndex::Outcome::missing);
    EXPECT_EQ(absent.problem.text(), "No such file or directory");
    TempDir dir;
    // A directory exists, yet it counts as missing and not as damaged, because there are no index
    // bytes to judge. Only the problem text tells the two situations apart.
    omvik::MappedIndex::Loaded folder = index.load(dir.path().string(), labels, tree);
    EXPECT_EQ(folder.outcome, omvik::MappedIndex::Outcome::missing);
    EXPECT_EQ(folder.problem.text(), "not a regular file");
}

}  // namespace
