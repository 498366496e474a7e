// The sidecar of an index, and the index loaded through the record places
// it keeps.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/io/file_descriptor.h"
#include "engine/io/input_file.h"
#include "engine/paths/index_streams.h"
#include "engine/query/index_sidecar.h"
#include "engine/query/mapped_index.h"
#include "engine/reader/graph_offsets.h"
#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

// Values chosen to strain the format: an index stamp with negative seconds, a last graph offset of
// 999 that still lies below the database size of 1000, and a record whose flag differs from its
// neighbours'. Each record holds its offset, the position one past the last record of its subtree,
// and the flag. The root's subtree therefore ends at 3, after all three records, while records 1
// and 2 have no children.
omvik::IndexSidecar sample_sidecar() {
    omvik::IndexSidecar sidecar;
    sidecar.database = {1000, 1766000000, 123456789};
    sidecar.index = {70, -5, 0};
    sidecar.graph_offsets = std::vector<uint64_t>{0, 17, 999};
    sidecar.records = std::vector<omvik::IndexRecord>{{16, 3, true}, {36, 2, false}, {56, 3, true}};
    return sidecar;
}

// Reads the table through read_all, which goes through every block and so checks all their
// checksums. A block that fails is reported here as a test failure, and the comparison in the
// caller then fails too.
std::vector<omvik::IndexRecord> all_of(const omvik::RecordPlaces& places) {
    std::vector<omvik::IndexRecord> records;
    EXPECT_TRUE(places.read_all(records));
    return records;
}

// The same for graph offsets, where read_all also wants them ascending and below the database
// size.
std::vector<uint64_t> all_of(const omvik::GraphPlaces& places) {
    std::vector<uint64_t> offsets;
    EXPECT_TRUE(places.read_all(offsets));
    return offsets;
}

// The sidecar of the index standing beside `db`.
omvik::Problem write_sidecar(const std::string& db, const omvik::FileStamp& database) {
    omvik::InputFailure failure;
    // Both descriptors are held until the function returns, because finding the places and writing
    // the sidecar both read through them.
    const omvik::FileDescriptor index(omvik::open_regular_file(db + ".index", failure));
    const omvik::FileDescriptor db_fd(omvik::open_regular_file(db, failure));
    omvik::IndexSidecar sidecar;
    // Only the database stamp is set by hand. The caller takes it before this call, and the
    // index's stamp is filled in by the calls below.
    sidecar.database = database;
    // A Problem converts to true when something went wrong, so places that could not be found end
    // the function before any sidecar is written.
    if (omvik::Problem problem = omvik::find_sidecar_places(sidecar, db_fd.get(), index.get())) return problem;
    return omvik::write_index_sidecar(db, std::move(sidecar), index.get());
}

// Each call overwrites the same file, so a test can try many byte strings in one folder.
omvik::SidecarRead read_bytes(const TempDir& dir, const std::string& bytes, omvik::IndexSidecar& sidecar) {
    write_file(dir.file("db.txt.index.omvik"), bytes);
    return omvik::read_index_sidecar(dir.file("db.txt.index.omvik"), sidecar);
}

// Two labels, a root with two children, the first with a child of its own.
const std::string kIndex = Bytes()
    .u64(2).label("C", 0).label("O", 1).u64(0)
    .node(0, 2, {})
    .node(0, 1, {{0, 2}, {3, 1}, {8, 4}})
    .node(1, 0, {{3, 2}})
    .node(1, 0, {{0, 1}, {8, 1}})
    .str();

// The index loaded through `records`, every path reached and every entry
// read, written again; or why it was refused.
std::string through_records(const std::string& index_bytes, omvik::RecordPlaces records) {
    // The outcome is told in the text returned: "refused: " when load itself turns the index down,
    // "damaged: " when the fault shows only once records are reached, and otherwise the bytes of
    // the index written again.
    TempDir dir;
    write_file(dir.file("db.txt.index"), index_bytes);
    omvik::MappedIndex index;
    LabelMap labels;
    OCPTree tree;
    omvik::MappedIndex::Loaded loaded = index.load(dir.file("db.txt.index"), labels, tree, std::move(records));
    if (loaded.outcome != omvik::MappedIndex::Outcome::loaded) return "refused: " + loaded.problem.text();
    // The stream reader takes the whole index as the query tree, so the query has every path of
    // the index and reach must visit every record. It does not use the given records, so wrong
    // places cannot spoil the query itself.
    std::istringstream whole_file(index_bytes);
    LabelMap query_labels;
    OCPTree query;
    OMVKIndex query_index(query_labels, query);
    whole_file >> query_index;
    index.reach(query, tree);
    // Must come after reach, since load checks only the root's place and the rest are found wrong
    // on the way down.
    if (index.damage()) return "damaged: " + index.damage().text();
    // Visits every node with a stack of its own. The order does not matter, because the output is
    // written from the tree afterwards.
    std::vector<OCPTreeNode*> pending{tree.root};
    while (!pending.empty()) {
        OCPTreeNode* node = pending.back();
        pending.pop_back();
        // Entries are loaded node by node and must all be in place before the tree is written, or
        // the output would lack them.
        index.load_entries(*node);
        for (OCPTreeNode* child = node->first_child; child; child = child->next_sibling) pending.push_back(child);
    }
    std::ostringstream out;
    OMVKIndex whole(labels, tree);
    out << whole;
    return out.str();
}

// Loading without records makes the index read its whole file and work the places out itself. That
// gives the tests a reference that depends on no sidecar.
std::vector<omvik::IndexRecord> records_of(const std::string& index_bytes) {
    TempDir dir;
    write_file(dir.file("db.txt.index"), index_bytes);
    omvik::MappedIndex index;
    LabelMap labels;
    OCPTree tree;
    EXPECT_EQ(index.load(dir.file("db.txt.index"), labels, tree).outcome, omvik::MappedIndex::Outcome::loaded);
    return index.records_read_whole();
}

}  // namespace

TEST(IndexSidecar, ReadsBackWhatItWrites) {
    TempDir dir;
    const omvik::IndexSidecar written = sample_sidecar();
    omvik::IndexSidecar read;
    ASSERT_EQ(read_bytes(dir, omvik::sidecar_bytes(written), read).outcome, omvik::SidecarOutcome::loaded);
    EXPECT_EQ(read.database, written.database);
    EXPECT_EQ(read.index, written.index);
    EXPECT_EQ(all_of(read.graph_offsets), all_of(written.graph_offsets));
    EXPECT_EQ(all_of(read.records), all_of(written.records));
}

TEST(IndexSidecar, RefusesWhatIsNotAWholeSidecar) {
    TempDir dir;
    const std::string whole = omvik::sidecar_bytes(sample_sidecar());
    omvik::IndexSidecar read;
    // Tries each proper prefix, from the empty file to one byte short. All must count as damaged,
    // not as missing.
    for (std::size_t size = 0; size < whole.size(); ++size)
        EXPECT_EQ(read_bytes(dir, whole.substr(0, size), read).outcome, omvik::SidecarOutcome::damaged) << size;

    std::string flipped = whole;
    // This byte lies in the part that is checked on reading. A byte changed in a block of the
    // record table would still load, as the block test further down shows.
    flipped[40] = static_cast<char>(flipped[40] ^ 4);
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"another file", "#g 1 C 0\n", "it is not an omvik sidecar"},
        {"one byte changed", flipped, "its checksum does not match its bytes"},
    };
    for (const auto& c : cases) {
        omvik::SidecarRead got = read_bytes(dir, c.bytes, read);
        EXPECT_EQ(got.outcome, omvik::SidecarOutcome::damaged) << c.name;
        EXPECT_EQ(got.problem.text(), c.problem) << c.name;
    }
    // A sidecar that is not there has an outcome of its own, so a caller can tell it from one that
    // is damaged.
    EXPECT_EQ(omvik::read_index_sidecar(dir.file("none.omvik"), read).outcome, omvik::SidecarOutcome::missing);
}

TEST(IndexSidecar, DescribesTheDatabaseAndTheIndexBesideIt) {
    TempDir dir;
    // A label that begins with '#' is no header.
    write_file(dir.file("db.txt"), "  #a 2 C #O 1 0 1\n#b 1 C 0\n\n#c 3 C C O 2 0 1 1 2\n");
    // The index was not built from this database, and need not be: the sidecar records where
    // graphs and records lie, not whether the two agree.
    write_file(dir.file("db.txt.index"), kIndex);
    omvik::FileStamp database;
    ASSERT_TRUE(omvik::stamp_of(dir.file("db.txt"), database));
    // ASSERT_FALSE passes when no Problem came back.
    ASSERT_FALSE(write_sidecar(dir.file("db.txt"), database));
    omvik::IndexSidecar sidecar;
    ASSERT_EQ(omvik::read_index_sidecar(omvik::sidecar_file(dir.file("db.txt")), sidecar).outcome,
              omvik::SidecarOutcome::loaded);
    // An offset points at the '#' itself, past leading blanks. The first header follows two
    // spaces, so it is at 2. Its line is 18 bytes long, so the second is at 18. That line has 9
    // bytes and an empty line one more, so the third is at 28. The "#O" at 9 is passed over.
    EXPECT_EQ(all_of(sidecar.graph_offsets), (std::vector<uint64_t>{2, 18, 28}));
    EXPECT_EQ(sidecar.database, database);
    omvik::FileStamp index;
    ASSERT_TRUE(omvik::stamp_of(dir.file("db.txt.index"), index));
    EXPECT_EQ(sidecar.index, index);
    // The places found for the sidecar must equal those a load of the whole file finds.
    EXPECT_EQ(all_of(sidecar.records), records_of(kIndex));
}

TEST(MappedIndexThroughRecords, LoadsWhatTheWholeFileLoads) {
    // The dictionary takes 8 + 6 + 6 bytes and the zero after it 8, so the root lies at 28. A
    // record is 20 bytes and 12 more per entry, which puts the others at 48, 104 and 136. Their
    // subtrees end at 4, 3, 3 and 4.
    std::vector<omvik::IndexRecord> records = records_of(kIndex);
    ASSERT_EQ(records.size(), 4u);
    for (const omvik::IndexRecord& record : records) EXPECT_TRUE(record.entries_ascend);
    EXPECT_EQ(through_records(kIndex, records), kIndex);

    // Entries out of order are read as a map reads them, the first of a graph kept.
    const std::string odd = Bytes().u64(0).u64(0).node(0, 1, {}).node(4, 0, {{9, 1}, {2, 5}, {9, 7}});
    records = records_of(odd);
    // Graph 9 comes before graph 2 in record 1, so the flag is false and the entries cannot be
    // taken in file order.
    EXPECT_FALSE(records[1].entries_ascend);
    // The entries come back sorted, and of the two for graph 9 the count 1 is kept and 7 dropped.
    // The output is thus one entry shorter than the input.
    EXPECT_EQ(through_records(odd, records), Bytes().u64(0).u64(0).node(0, 1, {}).node(4, 0, {{2, 5}, {9, 1}}).str());
}

TEST(MappedIndexThroughRecords, RefusesRecordsTheFileDoesNotHold) {
    const std::vector<omvik::IndexRecord> good = records_of(kIndex);
    // Works on a fresh copy of the good records each time, so no case carries over the change of
    // another.
    auto changed = [&](auto change) {
        std::vector<omvik::IndexRecord> records = good;
        change(records);
        return records;
    };
    const std::string misplaced = "a record does not lie where the index's sidecar says";
    const struct {
        const char* name;
        std::string index;
        std::vector<omvik::IndexRecord> records;
        std::string outcome;
    } cases[] = {
        {"no records", kIndex, {}, "refused: its dictionary does not end where its tree begins"},
        {"the tree placed inside the dictionary", kIndex, changed([](auto& r) { r[0].offset -= 1; }),
         "refused: its dictionary does not end where its tree begins"},
        // Places found wrong when the records are read: only the root's is
        // checked before the query reaches the rest.
        {"a record moved by one entry", kIndex, changed([](auto& r) { r[2].offset += 12; }), "damaged: " + misplaced},
        {"a record moved by a byte", kIndex, changed([](auto& r) { r[3].offset += 1; }), "damaged: " + misplaced},
        {"a subtree past the tree", kIndex, changed([](auto& r) { r[1].subtree_end = 9; }), "damaged: " + misplaced},
        {"a subtree ending before its node", kIndex, changed([](auto& r) { r[1].subtree_end = 1; }), "damaged: " + misplaced},
        {"a subtree reaching past its parent's", kIndex,
         changed([](auto& r) {
             r[0].subtree_end = 3;
             r.pop_back();
         }),
         "damaged: " + misplaced},
        {"a grandchild taken for a child", kIndex, changed([](auto& r) { r[1].subtree_end = 2; }),
         "damaged: a node's children are not in ascending label order"},
        {"children out of label order",
         Bytes().u64(0).u64(0).node(0, 2, {}).node(5, 0, {}).node(3, 0, {}).str(),
         {{16, 3, true}, {36, 2, true}, {56, 3, true}},
         "damaged: a node's children are not in ascending label order"},
        {"more entries than the record's place holds", kIndex.substr(0, kIndex.size() - 12),
         changed([](auto& r) { r[3].entries_ascend = true; }), "damaged: " + misplaced},
    };
    // The prefix matters as much as the reason: "refused" cases must fail in load, "damaged" ones
    // must pass it and fail in reach.
    for (const auto& c : cases) EXPECT_EQ(through_records(c.index, c.records), c.outcome) << c.name;
}

TEST(IndexSidecar, ChecksEachBlockOfItsRecordTableWhenFirstRead) {
    // A root with 300 children: two blocks of records beyond the first.
    Bytes index;
    // Labels run from 0 to 299 in ascending order, as siblings must. With the root as record 0,
    // the child labelled n is record n + 1, which makes 301 records.
    index.u64(300);
    for (int label = 0; label < 300; ++label) index.label("L" + std::to_string(label), label);
    index.u64(0).node(0, 300, {});
    for (int label = 0; label < 300; ++label) index.node(label, 0, {{label, 1}});
    TempDir dir;
    write_file(dir.file("db.txt"), "#a 1 L0 0\n");
    write_file(dir.file("db.txt.index"), index.str());
    omvik::FileStamp database;
    ASSERT_TRUE(omvik::stamp_of(dir.file("db.txt"), database));
    ASSERT_FALSE(write_sidecar(dir.file("db.txt"), database));
    const std::string sidecar_path = omvik::sidecar_file(dir.file("db.txt"));
    std::string bytes;
    {
        // The inner scope closes the file before it is written again below.
        std::ifstream in(sidecar_path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The last byte is the flags of the last record, in the table's last block.
    bytes.back() = static_cast<char>(bytes.back() ^ 2);
    write_file(sidecar_path, bytes);

    omvik::IndexSidecar sidecar;
    // The sidecar still loads, since a block of the table is checked only when it is first read.
    ASSERT_EQ(omvik::read_index_sidecar(sidecar_path, sidecar).outcome, omvik::SidecarOutcome::loaded);
    omvik::IndexRecord record;
    EXPECT_TRUE(sidecar.records.get(0, record));
    // Records 255 and 256 lie on either side of a block boundary. Record 256 is refused though its
    // own bytes did not change, because the checksum covers its whole block, while the blocks
    // before it still answer.
    EXPECT_TRUE(sidecar.records.get(255, record));
    EXPECT_FALSE(sidecar.records.get(300, record));
    EXPECT_FALSE(sidecar.records.get(256, record));
    std::vector<omvik::IndexRecord> records;
    EXPECT_FALSE(sidecar.records.read_all(records));

    // A query reaching the damaged block is refused an answer; the whole
    // check finds it without a query.
    omvik::IndexSidecar again;
    ASSERT_EQ(omvik::read_index_sidecar(sidecar_path, again).outcome, omvik::SidecarOutcome::loaded);
    EXPECT_EQ(through_records(index.str(), std::move(again.records)),
              "damaged: a block of the index's sidecar does not match its checksum");
    // Loaded without records, so this index is read whole and owes nothing to the damaged sidecar
    // it is used to check.
    omvik::MappedIndex whole;
    LabelMap labels;
    OCPTree tree;
    ASSERT_EQ(whole.load(dir.file("db.txt.index"), labels, tree).outcome, omvik::MappedIndex::Outcome::loaded);
    const omvik::SidecarCheck check = omvik::check_index_sidecar(dir.file("db.txt"), whole);
    EXPECT_EQ(check.state, omvik::SidecarCheck::State::damaged);
    EXPECT_EQ(check.reason, "its record places do not match their checksums");
}
