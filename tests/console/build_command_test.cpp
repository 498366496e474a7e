// omvik_console end to end: the command line and the -b command.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "test_support.h"

using namespace testing_support;

namespace {

// Runs the console program in a temporary folder for each scenario and checks its output, error
// text, exit status and the index file byte for byte. Expected indexes are put together with
// Bytes: the label count, the labels with their ids, a zero word, then the tree with each node
// before its children. Timings vary from run to run, so the output line of a build is matched by a
// pattern. Failures have to be looked for in the text, since the program exits with 0 in the
// failing cases checked here too.
const std::string kProgram = OMVIK_CONSOLE;
const std::string kUsage =
    "\nusage:\nomvik_console -b db_file.txt \tBuild only\nomvik_console -f db_file.txt query_file.txt\tQuery only\n";

// Only a call without arguments gets the extra "Too few parameters." line. The list covers a wrong
// number of files for -b and -f and near misses such as -B and --b, which show that options are
// matched exactly. The folder must stay empty, so "-b a.txt b.txt" may not build from its first
// name.
TEST(CommandLine, PrintsUsageForAnythingItCannotRun) {
    TempDir dir;
    RunResult none = run_in(dir.path(), kProgram);
    EXPECT_EQ(none.out, "\nToo few parameters.\n\n" + kUsage);
    EXPECT_EQ(none.status, 0);
    for (const char* args : {"-b", "-b a.txt b.txt", "-f a.txt", "-B a.txt", "--b a.txt", "-f a b c", "x"}) {
        RunResult r = run_in(dir.path(), kProgram + " " + args);
        EXPECT_EQ(r.out, kUsage) << args;
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.err, "") << args;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The pattern for one whole line: the database name as given and four timings, separated by tabs.
// Dots are escaped so that "db.txt" matches only itself; other characters special to a regex are
// not, so keep them out of names passed here.
std::string build_line(const std::string& db) {
    return "^" + std::regex_replace(db, std::regex(R"([.])"), R"(\.)") + "\t" + kSeconds + "\t" + kSeconds + "\t" +
           kSeconds + "\t" + kSeconds + "\n$";
}

// Graph 0 is A joined to B; graph 1 is a lone B.
const char* kTwoGraphs = "#g0\n2\nA\nB\n1\n0 1\n#g1\n1\nB\n0\n";

// Index of kTwoGraphs: A=0, B=1; paths A, A-B, B, B-A.
std::string two_graph_index() {
    // A node takes a label id, its number of children and its entries as graph and count. The
    // first node is the root, whose 0 is not the label A. The lone B of graph 1 adds {1, 1} to
    // path B and nothing to the two longer paths.
    return Bytes()
        .u64(2).label("A", 0).label("B", 1)
        .u64(0)
        .node(0, 2, {})
        .node(0, 1, {{0, 1}})
        .node(1, 0, {{0, 2}})
        .node(1, 1, {{0, 1}, {1, 1}})
        .node(0, 0, {{0, 2}});
}

TEST(BuildCommand, WritesTheIndexAndTheTimingLine) {
    TempDir dir;
    write_file(dir.file("db.txt"), kTwoGraphs);
    RunResult r = run_in(dir.path(), kProgram + " -b db.txt");
    EXPECT_TRUE(std::regex_match(r.out, std::regex(build_line("db.txt")))) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir.file("db.txt.index")), two_graph_index());
    // A second build replaces the file with identical bytes.
    write_file(dir.file("db.txt.index"), std::string(1000, 'x'));
    run_in(dir.path(), kProgram + " -b db.txt");
    // The 1000 bytes put there are more than the index needs, so writing over them without cutting
    // the file would leave some at the end.
    EXPECT_EQ(read_file(dir.file("db.txt.index")), two_graph_index());
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// The graphs differ only in the direction their edge is written, 0 1 against 1 0, and each path
// must hold the same count for both. The text also puts everything on one line, so line breaks are
// not needed between fields.
TEST(BuildCommand, IdenticalGraphsGetEqualEntries) {
    TempDir dir;
    write_file(dir.file("db.txt"), "#x 2 A B 1 0 1 #y 2 A B 1 1 0");
    run_in(dir.path(), kProgram + " -b db.txt");
    std::string expected = Bytes()
        .u64(2).label("A", 0).label("B", 1).u64(0)
        .node(0, 2, {})
        .node(0, 1, {{0, 1}, {1, 1}})
        .node(1, 0, {{0, 2}, {1, 2}})
        .node(1, 1, {{0, 1}, {1, 1}})
        .node(0, 0, {{0, 2}, {1, 2}});
    EXPECT_EQ(read_file(dir.file("db.txt.index")), expected);
}

// The index belongs beside the database in data/, not in the folder the program runs in, and the
// output line repeats the path with its folder.
TEST(BuildCommand, NamesTheIndexAfterTheDatabasePathAsGiven) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "data");
    write_file(dir.file("data/db.txt"), kTwoGraphs);
    RunResult r = run_in(dir.path(), kProgram + " -b data/db.txt");
    EXPECT_TRUE(std::regex_match(r.out, std::regex(build_line("data/db.txt")))) << r.out;
    EXPECT_EQ(read_file(dir.file("data/db.txt.index")), two_graph_index());
}

// An edge count of 0 must leave the reader at the next header. Ids follow first appearance, Na 0,
// C 1, O 2, Cl 3, while the label table is sorted by name. Nodes below the root follow the ids, so
// the table and the tree are in different orders.
TEST(BuildCommand, EdgelessGraphsAreIndexedInSequence) {
    TempDir dir;
    write_file(dir.file("db.txt"), "#a 1 Na 0 #b 2 C O 1 0 1 #c 1 Cl 0");
    RunResult r = run_in(dir.path(), kProgram + " -b db.txt");
    EXPECT_EQ(r.err, "");
    std::string expected = Bytes()
        .u64(4).label("C", 1).label("Cl", 3).label("Na", 0).label("O", 2).u64(0)
        .node(0, 4, {})
        .node(0, 0, {{0, 1}})
        .node(1, 1, {{1, 1}})
        .node(2, 0, {{1, 2}})
        .node(2, 1, {{1, 1}})
        .node(1, 0, {{1, 2}})
        .node(3, 0, {{2, 1}});
    EXPECT_EQ(read_file(dir.file("db.txt.index")), expected);
}

// A broken graph stops the reading, but the graphs before it stay in the index. Labels read from a
// refused graph can remain in the table: "#b 2 B" leaves B there without a node in the tree. With
// "#b 2 B C" both nodes were read before the data ended, so that graph is kept.
TEST(BuildCommand, SaysOnStandardErrorWhatItCouldNotRead) {
    struct Case {
        const char* db;  // nullptr: no database file
        const char* error;
        // An index without graphs is 36 zero bytes: 8 for the label count, 8 for the reserved
        // word, and a root of 4 for its label, 8 for its child count and 8 for its entry count.
        std::string index;
    } cases[] = {
        {nullptr, "Error reading database 'db.txt': cannot open it (No such file or directory); the index holds no graphs\n",
         std::string(36, '\0')},
        {"", "", std::string(36, '\0')},
        {"#a 1 A 0 junk 1 B 0\n",
         "Error reading database 'db.txt': reading stopped at graph 1 (no header); graphs from 1 on are not in the index\n",
         Bytes().u64(1).label("A", 0).u64(0).node(0, 1, {}).node(0, 0, {{0, 1}})},
        {"#a 1 A 0 #b 0 B 0\n",
         "Error reading database 'db.txt': reading stopped at graph 1 (a node count of 0); graphs from 1 on are not in the index\n",
         Bytes().u64(1).label("A", 0).u64(0).node(0, 1, {}).node(0, 0, {{0, 1}})},
        {"#a 1 A 0 #b 2 B\n",
         "Error reading database 'db.txt': reading stopped at graph 1 (data ending inside the graph); graphs from 1 on are not in the index\n",
         Bytes().u64(2).label("A", 0).label("B", 1).u64(0).node(0, 1, {}).node(0, 0, {{0, 1}})},
        {"#a 1 A 0 #b 2 B C",
         "Error reading database 'db.txt': graph 1 is cut short by the end of the file (data ending inside the graph); it is indexed as far as it was read\n",
         Bytes().u64(3).label("A", 0).label("B", 1).label("C", 2).u64(0).node(0, 3, {}).node(0, 0, {{0, 1}}).node(1, 0, {{1, 1}}).node(2, 0, {{1, 1}})},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.db) write_file(dir.file("db.txt"), c.db);
        RunResult r = run_in(dir.path(), kProgram + " -b db.txt");
        EXPECT_TRUE(std::regex_match(r.out, std::regex(build_line("db.txt")))) << r.out;
        EXPECT_EQ(r.err, c.error) << (c.db ? c.db : "(none)");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file(dir.file("db.txt.index")), c.index) << (c.db ? c.db : "(none)");
    }
}

// A database that cannot be read does not stop the build: the empty index is still written.
TEST(BuildCommand, AFolderAsDatabaseGivesAnEmptyIndex) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "db");
    RunResult r = run_in(dir.path(), kProgram + " -b db");
    EXPECT_EQ(r.err, "Error reading database 'db': not a regular file; the index holds no graphs\n");
    EXPECT_EQ(read_file(dir.file("db.index")), std::string(36, '\0'));
}

TEST(BuildCommand, AnIndexThatCannotBeWrittenFailsTheBuild) {
    TempDir dir;
    write_file(dir.file("db.txt"), kTwoGraphs);
    // A folder stands where the index should go: the rename onto it fails.
    std::filesystem::create_directory(dir.path() / "db.txt.index");
    // Gives the folder some content, to check afterwards that the failed build did not touch it.
    write_file(dir.file("db.txt.index/keep"), "kept");
    RunResult r = run_in(dir.path(), kProgram + " -b db.txt");
    std::string line = build_line("db.txt");
    // Drops the closing "$" so that the failure message can follow: the timing line is printed
    // even when the index could not be written.
    line.pop_back();
    EXPECT_TRUE(std::regex_match(r.out, std::regex(line + "Errore irreversibile\\. Impossibile creare il database\\.\n$"))) << r.out;
    // The system's reason in the brackets is not compared, only the text on either side of it.
    EXPECT_NE(r.err.find("Error writing index 'db.txt.index': cannot rename the temporary file onto it ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; no index was written and any earlier index file is left untouched\n"), std::string::npos);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir.file("db.txt.index/keep")), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);  // no temporary file left
}

// The temporary file is made beside the index, so a missing folder already fails there, before any
// rename. The error text is searched, not compared whole, because the missing database is reported
// as well.
TEST(BuildCommand, AMissingFolderForTheIndexFailsTheBuild) {
    TempDir dir;
    RunResult r = run_in(dir.path(), kProgram + " -b nowhere/db.txt");
    EXPECT_NE(r.out.find("Errore irreversibile. Impossibile creare il database.\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Error writing index 'nowhere/db.txt.index': cannot create a temporary file beside it (No such file or directory)"),
              std::string::npos) << r.err;
}

TEST(BuildCommand, GivesTheIndexTheModeOfAnOrdinaryNewFile) {
    TempDir dir;
    write_file(dir.file("db.txt"), kTwoGraphs);
    // The umask is set inside the command, so it holds for the program and not for the test
    // process. An ordinary new file gets 0666 less 027, which is 0640; the 0600 that mkstemp gives
    // would fail.
    run_in(dir.path(), "umask 027 && " + kProgram + " -b db.txt");
    struct stat info;
    ASSERT_EQ(::stat(dir.file("db.txt.index").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

#ifdef OMVIK_CONSOLE_FROM_MODULE
// Built only when the build defines a second program. Both run through the same checks, so a
// difference in output or index bytes names the program at fault.
TEST(ObjectModule, BehavesLikeTheProgram) {
    for (const std::string& program : {kProgram, std::string(OMVIK_CONSOLE_FROM_MODULE)}) {
        TempDir dir;
        write_file(dir.file("db.txt"), kTwoGraphs);
        RunResult r = run_in(dir.path(), program + " -b db.txt");
        EXPECT_TRUE(std::regex_match(r.out, std::regex(build_line("db.txt")))) << program << r.out;
        EXPECT_EQ(read_file(dir.file("db.txt.index")), two_graph_index()) << program;
        EXPECT_EQ(run_in(dir.path(), program).out, "\nToo few parameters.\n\n" + kUsage) << program;
    }
}
#endif

}  // namespace
