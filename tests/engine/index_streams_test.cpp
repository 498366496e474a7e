// Writing and reading the index file through its stream operators.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "engine/paths/index_streams.h"
#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

// The index object only ties the labels and the tree together: writing it puts out the dictionary,
// then the tree. The string holds raw bytes, zeros included.
std::string written(LabelMap& labels, OCPTree& tree) {
    std::ostringstream out;
    OMVKIndex index(labels, tree);
    out << index;
    return out.str();
}

// The 36 bytes are an 8-byte label count, the 8-byte zero after the dictionary, and a root of 20
// bytes: a 4-byte label and two 8-byte counts.
TEST(IndexFile, EmptyIndexIs36ZeroBytes) {
    LabelMap labels;
    OCPTree tree;
    EXPECT_EQ(written(labels, tree), std::string(36, '\0'));
}

TEST(IndexFile, WritesTheDocumentedExampleByteForByte) {
    LabelMap labels;
    labels.ids = {{"A", 0}, {"B", 1}};
    OCPTree tree;
    tree.root->add_child(1)->graphs_infos[3] = 2;
    std::string expected = Bytes().u64(2).label("A", 0).label("B", 1).u64(0).node(0, 1, {}).node(1, 0, {{3, 2}});
    // Checks the expected bytes themselves first: 8 + 2 * 6 for the dictionary, 8 for the zero, 20
    // for the root, and 20 + 12 for the child with its one entry.
    ASSERT_EQ(expected.size(), 80u);
    EXPECT_EQ(written(labels, tree), expected);
}

TEST(IndexFile, OrdersLabelsByTextBytes) {
    LabelMap labels;
    // Ids are given in order of first use, so A gets 0, 9 gets 1 and 10 gets 2. The file is
    // ordered by text instead, where '1' sorts before '9' and '9' before 'A', so neither ids nor
    // numeric value decide.
    for (const char* text : {"A", "9", "10"}) labels.getLabel(std::string(text));
    std::ostringstream out;
    out << labels;
    EXPECT_EQ(out.str(), Bytes().u64(3).label("10", 2).label("9", 1).label("A", 0).str());
}

// A tree with several levels and entries, including ids that are whitespace bytes.
void fill_sample(LabelMap& labels, OCPTree& tree) {
    // As bytes, 10 is a newline, 32 a space, and the last id is made of carriage return, newline,
    // tab and space. A reader that skipped whitespace would lose them and misread all that
    // follows.
    labels.ids = {{"C", 10}, {"N", 32}, {"O", 0x0d0a0920}};
    OCPTreeNode* c = tree.root->add_child(10);
    c->graphs_infos[0] = 3;
    c->graphs_infos[7] = 1;
    OCPTreeNode* cn = c->add_child(32);
    // A count too large for 32 bits, to show that all 8 bytes are kept.
    cn->graphs_infos[7] = 1ull << 40;
    cn->add_child(10)->graphs_infos[2] = 4;
    // Added after label 10 but placed before it, because children stand in ascending signed order.
    tree.root->add_child(-5)->graphs_infos[-1] = 9;
}

TEST(IndexFile, ReadsBackWhatItWroteAndWritesItAgainIdentically) {
    LabelMap labels;
    OCPTree tree;
    fill_sample(labels, tree);
    std::string first = written(labels, tree);

    std::istringstream in(first);
    LabelMap loaded_labels;
    OCPTree loaded_tree;
    OMVKIndex loaded(loaded_labels, loaded_tree);
    in >> loaded;
    EXPECT_EQ(loaded_labels.ids, labels.ids);
    EXPECT_EQ(loaded_tree.root->first_child->label, -5);
    // Parent links are not in the file, so the reader has to set them as it builds the tree.
    EXPECT_EQ(loaded_tree.root->first_child->next_sibling->first_child->parent,
              loaded_tree.root->first_child->next_sibling);
    EXPECT_EQ(written(loaded_labels, loaded_tree), first);
}

TEST(IndexFile, ATruncatedTreeLoadsPlaceholderChildren) {
    // The root announces three children, then the data ends.
    std::istringstream in(Bytes().u64(0).u64(0).node(0, 3, {}).str());
    LabelMap labels;
    OCPTree tree;
    OMVKIndex index(labels, tree);
    in >> index;
    // The announced count is kept, and the sibling list walked below must have just as many nodes.
    ASSERT_EQ(tree.root->child_count, 3u);
    int children = 0;
    for (OCPTreeNode* c = tree.root->first_child; c; c = c->next_sibling, ++children) {
        EXPECT_EQ(c->label, 0);
        EXPECT_EQ(c->child_count, 0u);
        EXPECT_TRUE(c->graphs_infos.empty());
    }
    EXPECT_EQ(children, 3);
}

TEST(IndexFile, FieldsCutShortKeepTheBytesTheyGot) {
    // A count of 2 entries whose second entry has only 5 of its 12 bytes.
    std::string bytes = Bytes().u64(2).i32(4).u64(6).i32(0x01020304).str() + std::string("\x07", 1);
    std::istringstream in(bytes);
    OCPTNGraphsInfos infos;
    in >> infos;
    // The second entry has its whole graph number but one byte of its count. The bytes that never
    // came read as zero, and as the lowest byte is stored first, the count is 7.
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos.graph(0), 4);
    EXPECT_EQ(infos.count(0), 6u);
    EXPECT_EQ(infos.graph(1), 0x01020304);
    EXPECT_EQ(infos.count(1), 7u);
}

TEST(IndexFile, KeepsTheFirstOfDuplicateEntriesAndLabels) {
    std::istringstream in(Bytes().u64(3).label("X", 1).label("X", 2).label("Y", 3).u64(0).node(0, 0, {{5, 1}, {2, 8}, {5, 9}}).str());
    LabelMap labels;
    OCPTree tree;
    OMVKIndex index(labels, tree);
    in >> index;
    EXPECT_EQ(labels.ids.at("X"), 1);
    EXPECT_EQ(labels.ids.at("Y"), 3);
    const OCPTNGraphsInfos& infos = tree.root->graphs_infos;
    ASSERT_EQ(infos.size(), 2u);
    // The first count given for graph 5 stays, and the 9 that comes later is dropped.
    EXPECT_EQ(infos.count(infos.find(5)), 1u);
    // Entries are sorted by graph on reading, so graph 2 comes first although the file has it
    // second.
    EXPECT_EQ(infos.graph(0), 2);
}

TEST(IndexFile, AMissingFileLoadsAnEmptyIndex) {
    std::ifstream missing("/nonexistent/omvik/db.txt.index");
    LabelMap labels;
    OCPTree tree;
    OMVKIndex index(labels, tree);
    // The stream has already failed at opening, so the read gets no bytes and leaves just the bare
    // root.
    missing >> index;
    EXPECT_TRUE(labels.ids.empty());
    EXPECT_EQ(tree.root->first_child, nullptr);
}

TEST(IndexFile, ADictionaryCutShortInsertsWhatItGot) {
    std::istringstream in(Bytes().u64(4).label("A", 1).text("B\n").str() + std::string("\x05", 1));
    LabelMap labels;
    in >> labels;
    // B has one byte of its id, which reads as 5. The labels announced after it get no bytes at
    // all and come out as empty text with id 0, which the map can hold only once.
    EXPECT_EQ(labels.ids, (std::map<std::string, int32_t, std::less<>>{{"A", 1}, {"B", 5}, {"", 0}}));
}

TEST(OutputBuffer, ReportsAFailedWrite) {
    // On Linux this device can be opened, but every write to it fails for lack of space.
    std::ofstream full("/dev/full");
    ASSERT_TRUE(full.is_open());
    omvik::StreamTarget target(full);
    omvik::OutputBuffer out(target);
    for (std::uint64_t i = 0; i < 100000; ++i) out.put_u64(i);
    // The results of the single puts are not looked at, so flush has to report the failure.
    EXPECT_FALSE(out.flush());
}

}  // namespace
