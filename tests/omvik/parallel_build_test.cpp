// The threaded build against the single-threaded one: the same index bytes,
// and the places it notes for the sidecar (every record, every graph) are
// those that reading the index whole and scanning the database find.

#include "omvik/build/parallel_build.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/indexing/index_build.h"
#include "engine/io/file_descriptor.h"
#include "engine/io/input_file.h"
#include "engine/paths/counting_listeners.h"
#include "engine/paths/graph_visitor.h"
#include "engine/paths/ocp_tree.h"
#include "engine/query/mapped_index.h"
#include "engine/reader/graph_offsets.h"
#include "omvik/output/progress_line.h"
#include "tests/support/test_support.h"

namespace {

using namespace testing_support;

// Random connected graphs of 1 to `largest` nodes, labels drawn from
// `alphabet` with the first ones far more likely (a few labels then lead
// most paths, and the merged tree's pieces are cut deep), a fixed seed.
std::string random_database(unsigned seed, int graphs, int largest, const std::vector<std::string>& alphabet) {
    std::mt19937 random(seed);
    std::geometric_distribution<std::size_t> pick_label(0.4);
    std::string text;
    for (int g = 0; g < graphs; ++g) {
        const int nodes = std::uniform_int_distribution<int>(1, largest)(random);
        std::vector<std::string> labels;
        for (int n = 0; n < nodes; ++n) labels.push_back(alphabet[std::min(pick_label(random), alphabet.size() - 1)]);
        std::vector<std::pair<int, int>> edges;
        for (int n = 1; n < nodes; ++n) edges.push_back({std::uniform_int_distribution<int>(0, n - 1)(random), n});
        for (int extra = nodes / 3; extra > 0; --extra)
            edges.push_back({std::uniform_int_distribution<int>(0, nodes - 1)(random),
                             std::uniform_int_distribution<int>(0, nodes - 1)(random)});
        text += graph_text("g" + std::to_string(g), labels, edges);
    }
    return text;
}

// `path` opened for reading, as the build opens its database.
omvik::FileDescriptor opened(const std::string& path) {
    omvik::InputFailure failure;
    return omvik::FileDescriptor(omvik::open_regular_file(path, failure));
}

// The index the single-threaded build writes of `db`.
std::string serial_index(const std::string& db) {
    LabelMap labels;
    std::ifstream in(db, std::ios::binary);
    GraphReader_gff reader(labels, in);
    OCPTree tree;
    const omvik::Problem indexed =
        omvik::index_graphs<OCPTree, MstlGAllPathListener, MstlGraphVisitor>(reader, tree, [](int32_t) {});
    EXPECT_FALSE(indexed) << indexed.text();
    EXPECT_FALSE(omvik::write_index_file(db + ".serial", labels, tree));
    return read_file(db + ".serial");
}

struct Database {
    const char* name;
    std::string text;
};

void PrintTo(const Database& database, std::ostream* out) { *out << database.name; }

const Database kDatabases[] = {
    {"FewLabelsLeadingMostPaths", random_database(1, 400, 9, {"C", "O", "N", "S"})},
    {"ManyLabels", random_database(2, 300, 7, distinct_labels(60))},
    // A label may begin with '#': graph boundaries are the reader's, never a search.
    {"LabelsBeginningWithAHash", random_database(3, 200, 6, {"#a", "C", "#", "O"})},
    // Every label first seen late, and in reverse text order.
    {"LabelsFirstSeenLate", random_database(4, 150, 5, {"C"}) + random_database(5, 150, 5, {"Z", "Y", "X", "C"})},
    // Most paths in one graph: a few pieces of the merged tree hold most bytes.
    {"OneGraphHoldingMostPaths", graph_text("big", std::vector<std::string>(14, "C"), {{0, 1}, {1, 2}, {2, 3}, {3, 4},
                                                                                  {4, 5}, {5, 6}, {6, 7}, {7, 8},
                                                                                  {8, 9}, {9, 10}, {10, 11}, {11, 12},
                                                                                  {12, 13}, {13, 0}, {0, 7}, {3, 10}}) +
                                     random_database(6, 60, 4, {"C", "O"})},
    // Edges to nodes outside the node list make nodes of negative label.
    {"UndeclaredNodes", "#a 2 C O 2 0 1 1 7\n#b 1 C 1 0 3\n" + random_database(7, 80, 5, {"C", "O"}) +
                            "#c 2 O C 2 0 9 1 9\n"},
    {"GraphsWithoutEdges", "#f 1 C 0\n#g 3 C O N 0\n" + random_database(8, 40, 4, {"C", "N"}) + "#h 2 N N 0\n"},
    {"FewerGraphsThanThreads", "#a 2 C O 1 0 1\n#b 2 N O 1 0 1\n#c 1 S 0\n"},
};

class ParallelBuildPlaces : public ::testing::TestWithParam<Database> {};

TEST_P(ParallelBuildPlaces, WriteTheSerialIndexAndNoteWhereItsRecordsAndTheGraphsAre) {
    TempDir dir;
    const std::string db = dir.file("db.txt");
    write_file(db, GetParam().text);
    const std::string expected_index = serial_index(db);
    std::vector<uint64_t> expected_offsets;
    {
        std::ifstream in(db, std::ios::binary);
        expected_offsets = omvik::graph_offsets(in);
    }
    for (unsigned threads : {2u, 3u, 7u, 16u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        omvik::ProgressLine progress(2, false);
        omvik::ParallelBuild build;
        ASSERT_TRUE(build.read(opened(db).get(), threads, progress));
        ASSERT_FALSE(build.problem) << build.problem.text();
        const omvik::Problem written = build.write(db + ".index");
        ASSERT_FALSE(written) << written.text();
        EXPECT_EQ(read_file(db + ".index"), expected_index);
        EXPECT_EQ(build.graph_offsets, expected_offsets);

        omvik::MappedIndex index;
        LabelMap labels;
        OCPTree tree;
        ASSERT_EQ(index.load(db + ".index", labels, tree).outcome, omvik::MappedIndex::Outcome::loaded);
        const std::vector<omvik::IndexRecord> expected_records = index.records_read_whole();
        ASSERT_EQ(build.records.size(), expected_records.size());
        EXPECT_EQ(build.paths + 1, build.records.size());
        for (std::size_t r = 0; r < expected_records.size(); ++r) {
            const omvik::IndexRecord& got = build.records[r];
            const omvik::IndexRecord& want = expected_records[r];
            ASSERT_TRUE(got == want) << "record " << r << ": offset " << got.offset << " subtree end "
                                     << got.subtree_end << " ascending " << got.entries_ascend << ", expected "
                                     << want.offset << " " << want.subtree_end << " " << want.entries_ascend;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ParallelBuildPlaces, ::testing::ValuesIn(kDatabases),
                         [](const ::testing::TestParamInfo<Database>& test) { return std::string(test.param.name); });

// One graph is left to the single-threaded build, which says what it finds.
TEST(ParallelBuild, LeavesADatabaseOfOneGraphOrOneThreadToTheSerialBuild) {
    TempDir dir;
    write_file(dir.file("one.txt"), "#a 3 C O N 2 0 1 1 2\n");
    write_file(dir.file("two.txt"), "#a 2 C O 1 0 1\n#b 1 N 0\n");
    omvik::ProgressLine progress(2, false);
    EXPECT_FALSE(omvik::ParallelBuild().read(opened(dir.file("one.txt")).get(), 4, progress));
    EXPECT_FALSE(omvik::ParallelBuild().read(opened(dir.file("two.txt")).get(), 1, progress));
    EXPECT_TRUE(omvik::ParallelBuild().read(opened(dir.file("two.txt")).get(), 2, progress));
}

// A file size limit fails the threads' positioned writes: no index is left
// and the first failure is said.
TEST(ParallelBuild, SaysWhyTheIndexCouldNotBeWrittenWhole) {
    TempDir dir;
    write_file(dir.file("db.txt"), random_database(9, 200, 6, {"C", "O", "N"}));
    omvik::ProgressLine progress(2, false);
    omvik::ParallelBuild build;
    ASSERT_TRUE(build.read(opened(dir.file("db.txt")).get(), 7, progress));
    rlimit unlimited{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const rlimit small{4096, unlimited.rlim_max};
    ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const omvik::Problem problem = build.write(dir.file("db.txt.index"));
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    ::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(problem.text(), "cannot write it (File too large)");
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"db.txt"});
}

}  // namespace
