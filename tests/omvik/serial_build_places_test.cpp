// The single-threaded build notes the sidecar's places while it reads and
// writes: they are those that reading the index back and scanning the
// database find, however the database ends.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/file_descriptor.h"
#include "engine/io/input_file.h"
#include "engine/query/index_sidecar.h"
#include "omvik/build/database_build.h"
#include "tests/support/test_support.h"

namespace {

using namespace testing_support;

// Builds an index for each small database text and compares two sets of places: those in the
// sidecar the build wrote, and those find_sidecar_places works out afresh from the database and
// index files. The build must come first, since both sides read its files. Graph offsets are
// compared as whole lists, index records one by one.
struct Database {
    const char* name;
    std::string text;
    bool partial;  // read in part: --partial indexes the graphs before the fault
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Database. Failures then show the case's name.
void PrintTo(const Database& database, std::ostream* out) { *out << database.name; }

// Each graph is a # name, a node count, that many labels, an edge count and the edges as pairs of
// nodes: #a has three nodes and the edges 0-1 and 1-2. The closing newline lets the cases below
// append another graph or stray text directly.
const std::string kGraphs = "#a 3 C O N 2 0 1 1 2\n#b 2 C C 1 0 1\n#c 4 N O C C 3 0 1 1 2 2 3\n";

const Database kDatabases[] = {
    {"EndingWithANewline", kGraphs, false},
    {"EndingOnItsLastToken", kGraphs + "#d 2 O O 1 0 1", false},
    {"EndingInBlankLines", kGraphs + "\n\n  \n", false},
    {"EndingOnAGraphWithoutEdges", kGraphs + "#e 1 S 0", false},
    {"OfOneGraph", "#a 1 C 0\n", false},
    {"Empty", "", false},
    {"WithLabelsBeginningWithAHash", "#a 2 #x # 1 0 1\n#b 1 # 0\n#c 2 #c C 1 1 0\n", false},
    {"CutShortInItsLastGraph", kGraphs + "#d 3 C O N 2 0 1", true},
    {"WithATokenWhereAGraphShouldBegin", kGraphs + "oops\n#d 1 C 0\n", true},
    {"WithANodeCountOfZero", kGraphs + "#d 0\n#e 1 C 0\n", true},
};

class SerialBuildPlaces : public ::testing::TestWithParam<Database> {};

TEST_P(SerialBuildPlaces, AreThoseReadBackFromTheIndexAndTheDatabase) {
    TempDir dir;
    const std::string db = dir.file("db.txt");
    write_file(db, GetParam().text);
    omvik::BuildOptions options;
    options.db = db;
    options.partial = GetParam().partial;
    options.progress.quiet = true;
    // The reporter's callback drops its messages, so the cases with a faulty database stay quiet.
    ASSERT_TRUE(omvik::build_database_index(options, omvik::Reporter([](const std::string&) {}), false));

    omvik::IndexSidecar written;
    // Anything but a loaded sidecar ends the test here, as there would be nothing to compare.
    ASSERT_EQ(omvik::read_index_sidecar(omvik::sidecar_file(db), written).outcome, omvik::SidecarOutcome::loaded);
    omvik::InputFailure failure;
    const omvik::FileDescriptor db_fd(omvik::open_regular_file(db, failure));
    const omvik::FileDescriptor index_fd(omvik::open_regular_file(db + ".index", failure));
    omvik::IndexSidecar found;
    // A true result means failure here, hence ASSERT_FALSE.
    ASSERT_FALSE(omvik::find_sidecar_places(found, db_fd.get(), index_fd.get()));

    std::vector<uint64_t> written_offsets, found_offsets;
    ASSERT_TRUE(written.graph_offsets.read_all(written_offsets));
    ASSERT_TRUE(found.graph_offsets.read_all(found_offsets));
    EXPECT_EQ(written_offsets, found_offsets);
    std::vector<omvik::IndexRecord> written_records, found_records;
    ASSERT_TRUE(written.records.read_all(written_records));
    ASSERT_TRUE(found.records.read_all(found_records));
    // The sizes must match before the loop, which indexes the written records by the count of the
    // found ones.
    ASSERT_EQ(written_records.size(), found_records.size());
    for (std::size_t r = 0; r < found_records.size(); ++r) {
        const omvik::IndexRecord& got = written_records[r];
        const omvik::IndexRecord& want = found_records[r];
        EXPECT_TRUE(got == want) << "record " << r << ": offset " << got.offset << " subtree end " << got.subtree_end
                                 << ", expected " << want.offset << " " << want.subtree_end;
    }
}

// The case names become test names, so they must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Databases, SerialBuildPlaces, ::testing::ValuesIn(kDatabases),
                         [](const ::testing::TestParamInfo<Database>& test) { return std::string(test.param.name); });

}  // namespace
