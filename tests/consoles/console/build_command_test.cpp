// omvik_console end to end: the command line and the -b command.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

const std::string kProgram = OMVIK_CONSOLE;

TEST(CommandLine, PrintsUsageForAnythingItCannotRun) {
    TempDir dir;
    RunResult none = run_in(dir.path(), kProgram);
    EXPECT_EQ(none.out, kTooFewParameters);
    EXPECT_EQ(none.status, 0);
    // These cover a missing or surplus file name, a wrong letter case, a double dash and a bare
    // word. Standard output differs from that of a call with no arguments at all.
    for (const char* args : {"-b", "-b a.txt b.txt", "-f a.txt", "-B a.txt", "--b a.txt", "-f a b c", "x"}) {
        RunResult r = run_in(dir.path(), kProgram + " " + args);
        EXPECT_EQ(r.out, kUsage) << args;
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.err, "") << args;
    }
    // Some of the rejected calls name files, yet none may leave an index or a matches file behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

std::string build_line(const std::string& db) { return timing_line({db}, 4); }

// Here line breaks separate the fields where other cases use spaces. g0 is A-B with one edge and
// g1 is a single B.
const char* kTwoGraphs = "#g0\n2\nA\nB\n1\n0 1\n#g1\n1\nB\n0\n";

// Index of kTwoGraphs: A=0, B=1; paths A, A-B, B, B-A.
std::string two_graph_index() {
    // After the dictionary the tree is written depth first, each node with its child count and
    // followed by its children. The root has two children: A, whose child is B, and B, whose child
    // is A. The single edge of g0 counts 2 under A-B and 2 under B-A, while B on its own occurs
    // once in each graph.
    return Bytes()
        .u64(2).label("A", 0).label("B", 1)
        .u64(0)
        .node(0, 2, {})
        .node(0, 1, {{0, 1}})
        .node(1, 0, {{0, 2}})
        .node(1, 1, {{0, 1}, {1, 1}})
        .node(0, 0, {{0, 2}});
}

// An index without graphs is all zeros: 8 bytes for the label count, the 8-byte zero after the
// dictionary, and a root node of 4 + 8 + 8 bytes for label, child count and entry count, 36 in
// all.
const std::string kEmptyIndex(36, '\0');

struct Build {
    // Becomes part of the GoogleTest test name, so it must be unique and use only letters, digits
    // and underscores.
    const char* name;
    const char* database;              // as named on the command line
    // An empty string is a different case from none: the file then exists without content, and no
    // error is expected.
    std::optional<std::string> text;   // none: no such file
    std::string error;                 // all of standard error
    std::string index;
};

// GoogleTest finds this function through the namespace of Build and uses it when it prints a
// parameter; otherwise it would dump the raw bytes of the struct.
void PrintTo(const Build& value, std::ostream* out) { *out << value.name; }

std::vector<Build> builds() {
    // Label ids follow first appearance, but the dictionary is sorted by text: in the edgeless
    // case Na, C, O and Cl get 0 to 3 and are listed as C, Cl, Na, O. The last two cases differ in
    // how far graph 1 gets. With "#b 2 B" one of two labels is there, and the graph is left out
    // although B stays in the dictionary. With "#b 2 B C" only the edge count is missing, and both
    // nodes are indexed.
    return {
        {"TwoGraphs", "db.txt", kTwoGraphs, "", two_graph_index()},
        {"IdenticalGraphsGetEqualEntries", "db.txt", "#x 2 A B 1 0 1 #y 2 A B 1 1 0", "",
         Bytes()
             .u64(2).label("A", 0).label("B", 1).u64(0)
             .node(0, 2, {})
             .node(0, 1, {{0, 1}, {1, 1}})
             .node(1, 0, {{0, 2}, {1, 2}})
             .node(1, 1, {{0, 1}, {1, 1}})
             .node(0, 0, {{0, 2}, {1, 2}})},
        {"IndexIsNamedAfterTheDatabasePathAsGiven", "data/db.txt", kTwoGraphs, "", two_graph_index()},
        {"EdgelessGraphsAreIndexedInSequence", "db.txt", "#a 1 Na 0 #b 2 C O 1 0 1 #c 1 Cl 0", "",
         Bytes()
             .u64(4).label("C", 1).label("Cl", 3).label("Na", 0).label("O", 2).u64(0)
             .node(0, 4, {})
             .node(0, 0, {{0, 1}})
             .node(1, 1, {{1, 1}})
             .node(2, 0, {{1, 2}})
             .node(2, 1, {{1, 1}})
             .node(1, 0, {{1, 2}})
             .node(3, 0, {{2, 1}})},
        {"MissingDatabase", "db.txt", std::nullopt,
         "Error reading database 'db.txt': cannot open it (No such file or directory); the index holds no graphs\n",
         kEmptyIndex},
        {"EmptyDatabase", "db.txt", "", "", kEmptyIndex},
        {"StopsAtAGraphWithoutHeader", "db.txt", "#a 1 A 0 junk 1 B 0\n",
         "Error reading database 'db.txt': reading stopped at graph 1 (no header); graphs from 1 on are not in the index\n",
         Bytes().u64(1).label("A", 0).u64(0).node(0, 1, {}).node(0, 0, {{0, 1}})},
        {"StopsAtANodeCountOfZero", "db.txt", "#a 1 A 0 #b 0 B 0\n",
         "Error reading database 'db.txt': reading stopped at graph 1 (a node count of 0); graphs from 1 on are not in the index\n",
         Bytes().u64(1).label("A", 0).u64(0).node(0, 1, {}).node(0, 0, {{0, 1}})},
        // The labels read before the data ended stay in the dictionary.
        {"StopsAtDataEndingInsideAGraph", "db.txt", "#a 1 A 0 #b 2 B\n",
         "Error reading database 'db.txt': reading stopped at graph 1 (data ending inside the graph); graphs from 1 on are not in the index\n",
         Bytes().u64(2).label("A", 0).label("B", 1).u64(0).node(0, 1, {}).node(0, 0, {{0, 1}})},
        {"IndexesAGraphCutShortAsFarAsItWasRead", "db.txt", "#a 1 A 0 #b 2 B C",
         "Error reading database 'db.txt': graph 1 is cut short by the end of the file (data ending inside the graph); it is indexed as far as it was read\n",
         Bytes().u64(3).label("A", 0).label("B", 1).label("C", 2).u64(0).node(0, 3, {}).node(0, 0, {{0, 1}}).node(1, 0, {{1, 1}}).node(2, 0, {{1, 1}})},
    };
}

class DatabaseBuild : public ::testing::TestWithParam<Build> {};

TEST_P(DatabaseBuild, WritesTheIndexTheTimingLineAndWhatItCouldNotRead) {
    const Build& build = GetParam();
    TempDir dir;
    const std::filesystem::path database = dir.path() / build.database;
    // Needed for data/db.txt, whose folder does not exist yet; for a plain db.txt the parent is
    // the temporary folder and nothing is created.
    std::filesystem::create_directories(database.parent_path());
    if (build.text) write_file(database.string(), *build.text);
    // The database is named relative to the folder, as the error messages and the timing line
    // repeat the path exactly as given.
    RunResult r = run_in(dir.path(), kProgram + " -b " + build.database);
    EXPECT_TRUE(std::regex_match(r.out, std::regex(build_line(build.database)))) << r.out;
    EXPECT_EQ(r.err, build.error);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(database.string() + ".index"), build.index);
    // Nothing but the index is added beside the database.
    std::vector<std::string> expected_files{database.filename().string() + ".index"};
    // The lists are compared in order, so the database goes in front of its index.
    if (build.text) expected_files.insert(expected_files.begin(), database.filename().string());
    EXPECT_EQ(files_in(database.parent_path()), expected_files);
}

// The last argument replaces the numeric suffix of each test with the name of its case, which
// makes a failing case easy to find and to select.
INSTANTIATE_TEST_SUITE_P(Cases, DatabaseBuild, ::testing::ValuesIn(builds()),
                         [](const ::testing::TestParamInfo<Build>& test) { return std::string(test.param.name); });

TEST(BuildCommand, ASecondBuildReplacesTheIndexWithIdenticalBytes) {
    TempDir dir;
    write_file(dir.file("db.txt"), kTwoGraphs);
    run_in(dir.path(), kProgram + " -b db.txt");
    // The planted file is longer than the real index, which takes 188 bytes, so writing over its
    // start without cutting the rest off would show up in the comparison.
    write_file(dir.file("db.txt.index"), std::string(1000, 'x'));
    RunResult r = run_in(dir.path(), kProgram + " -b db.txt");
    EXPECT_TRUE(std::regex_match(r.out, std::regex(build_line("db.txt")))) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(dir.file("db.txt.index")), two_graph_index());
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"db.txt", "db.txt.index"}));
}

TEST(BuildCommand, AFolderAsDatabaseGivesAnEmptyIndex) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "db");
    RunResult r = run_in(dir.path(), kProgram + " -b db");
    EXPECT_EQ(r.err, "Error reading database 'db': not a regular file; the index holds no graphs\n");
    EXPECT_EQ(read_file(dir.file("db.index")), kEmptyIndex);
}

TEST(BuildCommand, AnIndexThatCannotBeWrittenFailsTheBuild) {
    TempDir dir;
    write_file(dir.file("db.txt"), kTwoGraphs);
    // A folder stands where the index should go: the rename onto it fails.
    std::filesystem::create_directory(dir.path() / "db.txt.index");
    // The file inside lets the test check that the failed build left the folder and its content
    // alone.
    write_file(dir.file("db.txt.index/keep"), "kept");
    RunResult r = run_in(dir.path(), kProgram + " -b db.txt");
    // The timing line is printed even though the build fails; the failure text follows it on
    // standard output, and the status is still 0.
    EXPECT_TRUE(std::regex_match(r.out, std::regex(timing_line({"db.txt"}, 4, "\n" + kBuildFailure)))) << r.out;
    EXPECT_EQ(r.err,
              "Error writing index 'db.txt.index': cannot rename the temporary file onto it (Is a directory); no index "
              "was written and any earlier index file is left untouched\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir.file("db.txt.index/keep")), "kept");
    // No temporary file is left.
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"db.txt", "db.txt.index"}));
}

TEST(BuildCommand, AMissingFolderForTheIndexFailsTheBuild) {
    TempDir dir;
    // Both steps fail here: the missing database alone would still produce an empty index, but
    // there is no folder to put it in. The messages come in that order, and the folder must not be
    // created.
    RunResult r = run_in(dir.path(), kProgram + " -b nowhere/db.txt");
    EXPECT_TRUE(std::regex_match(r.out, std::regex(timing_line({"nowhere/db.txt"}, 4, "\n" + kBuildFailure)))) << r.out;
    EXPECT_EQ(r.err,
              "Error reading database 'nowhere/db.txt': cannot open it (No such file or directory); the index holds no "
              "graphs\n"
              "Error writing index 'nowhere/db.txt.index': cannot create a temporary file beside it (No such file or "
              "directory); no index was written and any earlier index file is left untouched\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(BuildCommand, GivesTheIndexTheModeOfAnOrdinaryNewFile) {
    TempDir dir;
    write_file(dir.file("db.txt"), kTwoGraphs);
    // An ordinary new file starts from mode 0666, and a umask of 027 takes away group write and
    // all rights of others, which leaves 0640. The index reaches its name by renaming a temporary
    // file, so a tighter mode on that file would carry over.
    run_in(dir.path(), "umask 027 && " + kProgram + " -b db.txt");
    struct stat info;
    ASSERT_EQ(::stat(dir.file("db.txt.index").c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

#ifdef OMVIK_CONSOLE_FROM_MODULE
TEST(ObjectModule, BehavesLikeTheProgram) {
    for (const std::string& program : {kProgram, std::string(OMVIK_CONSOLE_FROM_MODULE)}) {
        // Each program gets a folder of its own, so the second cannot pass on an index left by the
        // first.
        TempDir dir;
        write_file(dir.file("db.txt"), kTwoGraphs);
        RunResult r = run_in(dir.path(), program + " -b db.txt");
        EXPECT_TRUE(std::regex_match(r.out, std::regex(build_line("db.txt")))) << program << r.out;
        EXPECT_EQ(read_file(dir.file("db.txt.index")), two_graph_index()) << program;
        EXPECT_EQ(run_in(dir.path(), program).out, kTooFewParameters) << program;
    }
}
#endif

}  // namespace
