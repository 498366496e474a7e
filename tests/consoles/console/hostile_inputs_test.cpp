// Both consoles against what a careless or hostile environment hands them:
// names that are not regular files, outputs that cannot be written, closed
// standard streams, vanished readers, tiny stacks and exhausted memory. Each
// must end as a failed command or an answer, never as a hang, a crash or a
// failure reported as success.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

const std::string kProgram = OMVIK_CONSOLE;
const std::string kNodesets = OMVIK_CONSOLE_NODESETS;
// The query's timing line: `columns` numbers after the two names, then the
// failure line, or all five numbers when `columns` is 5 and it succeeded.
std::string query_line(const std::string& query, int columns, bool failed) {
    return timing_line({"db.txt", query}, columns, failed ? "\t" + kQueryFailure : "\n");
}

const char* kDatabase = "#g0 3 C O C 2 0 1 1 2\n#g1 2 N O 1 0 1\n";

// Sanitizer runtimes reserve terabytes of address space: an address-space
// limit cannot be tested under them.
#ifdef OMVIK_SANITIZED
constexpr bool kAddressSpaceLimitsWork = false;
#else
constexpr bool kAddressSpaceLimitsWork = true;
#endif

// Databases whose index outgrows any memory: for the console, a clique of 80
// distinct labels (billions of label paths); for the node-set build, a graph
// of a million distinct labels (start-node sets grow with the square).
std::string exhausting_database(bool nodesets) {
    if (nodesets) return graph_text("labels", distinct_labels(1000000));
    std::vector<std::pair<int, int>> clique;
    for (int i = 0; i < 80; ++i)
        for (int j = i + 1; j < 80; ++j) clique.push_back({i, j});
    return graph_text("k", distinct_labels(80), clique);
}

class HostileQuery : public ::testing::Test {
protected:
    TempDir dir;

    void SetUp() override {
        write_file(dir.file("db.txt"), kDatabase);
        ASSERT_EQ(run_in(dir.path(), kProgram + " -b db.txt").err, "");
        write_file(dir.file("q.txt"), "#q 2 C O 1 0 1\n");
    }
    std::string matches() { return read_file(dir.file("matches")); }
    // Every entry of the folder, so that a left-over temporary shows.
    std::vector<std::string> entries() { return files_in(dir.path()); }
};

TEST_F(HostileQuery, RefusesInputsThatAreNotRegularFiles) {
    struct Case {
        const char* prepare;  // shell commands run in the folder first
        const char* query;
        const char* error;
    } cases[] = {
        {"rm q.txt && mkfifo q.txt", "q.txt", "Error reading query 'q.txt': not a regular file; the query has no graph\n"},
        {"rm q.txt && mkdir q.txt", "q.txt", "Error reading query 'q.txt': not a regular file; the query has no graph\n"},
        {"true", "/dev/zero", "Error reading query '/dev/zero': not a regular file; the query has no graph\n"},
        {"rm db.txt.index && mkfifo db.txt.index", "q.txt",
         "Error reading index 'db.txt.index': not a regular file; build it with -b db.txt\n"},
        {"rm db.txt.index && mkdir db.txt.index", "q.txt",
         "Error reading index 'db.txt.index': not a regular file; build it with -b db.txt\n"},
    };
    for (const Case& c : cases) {
        SetUp();
        write_file(dir.file("matches"), "old\n");
        ASSERT_EQ(run_in(dir.path(), c.prepare).status, 0) << c.prepare;
        // `timeout` turns a hang into a failure of this test instead of a stuck run.
        RunResult r = run_in(dir.path(), "timeout 20 " + kProgram + " -f db.txt " + c.query);
        EXPECT_TRUE(std::regex_match(r.out, std::regex(query_line(c.query, 5, false)))) << c.prepare << "\n" << r.out;
        EXPECT_EQ(r.err, c.error) << c.prepare;
        EXPECT_EQ(r.status, 0) << c.prepare;
        EXPECT_EQ(matches(), "") << c.prepare;
        std::filesystem::remove_all(dir.file("q.txt"));
        std::filesystem::remove_all(dir.file("db.txt.index"));
    }
}

TEST_F(HostileQuery, WritesMatchesOnlyInPlaceOfAFileOrALink) {
    struct Case {
        const char* prepare;
        bool written;         // else the query fails and the entry stays
        const char* outside;  // a file the link points at, which must stay as it was
    } cases[] = {
        {"mkfifo matches", false, nullptr},
        {"mkdir matches", false, nullptr},
        {"ln -s /dev/null matches", true, nullptr},
        {"ln -s missing/target matches", true, nullptr},
        {"echo kept > target && ln -s target matches", true, "target"},
        {"echo old > matches", true, nullptr},
    };
    for (const Case& c : cases) {
        SetUp();
        std::filesystem::remove_all(dir.file("matches"));
        std::filesystem::remove_all(dir.file("target"));
        ASSERT_EQ(run_in(dir.path(), c.prepare).status, 0) << c.prepare;
        auto type_before = std::filesystem::symlink_status(dir.file("matches")).type();
        RunResult r = run_in(dir.path(), "timeout 20 " + kProgram + " -f db.txt q.txt");
        if (c.written) {
            EXPECT_TRUE(std::regex_match(r.out, std::regex(query_line("q.txt", 5, false)))) << c.prepare << "\n" << r.out;
            EXPECT_EQ(r.err, "") << c.prepare;
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir.file("matches")))) << c.prepare;
            EXPECT_EQ(matches(), "0\t0:0 1:1\n0\t0:2 1:1\n") << c.prepare;
        } else {
            EXPECT_TRUE(std::regex_match(r.out, std::regex(query_line("q.txt", 3, true)))) << c.prepare << "\n" << r.out;
            EXPECT_EQ(r.err, "Error writing 'matches': not a regular file\n") << c.prepare;
            EXPECT_EQ(std::filesystem::symlink_status(dir.file("matches")).type(), type_before) << c.prepare;
        }
        if (c.outside) {
            EXPECT_EQ(read_file(dir.file(c.outside)), "kept\n") << c.prepare;
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("missing"))) << c.prepare;
        std::filesystem::remove_all(dir.file("matches"));
    }
}

TEST_F(HostileQuery, AMatchesFileThatCannotBeWrittenFailsTheQueryAndKeepsTheOldOne) {
    // 20,000 matches: far more than one buffer, so the write fails midway.
    write_file(dir.file("db.txt"), graph_text("big", std::vector<std::string>(20000, "C")));
    ASSERT_EQ(run_in(dir.path(), kProgram + " -b db.txt").err, "");
    write_file(dir.file("q.txt"), "#q 1 C 0\n");
    write_file(dir.file("matches"), "old\n");
    auto before = entries();
    // Files may grow to 16 KiB; the signal is ignored, so the write fails with EFBIG.
    RunResult r = run_in(dir.path(), "trap '' XFSZ; ulimit -f 16; " + kProgram + " -f db.txt q.txt");
    EXPECT_TRUE(std::regex_match(r.out, std::regex(query_line("q.txt", 3, true)))) << r.out;
    EXPECT_EQ(r.err, "Error writing 'matches': cannot write it (File too large)\n");
    EXPECT_EQ(matches(), "old\n");
    EXPECT_EQ(entries(), before);
}

TEST_F(HostileQuery, AnIndexThatCannotBeMappedFailsTheQuery) {
    if (!kAddressSpaceLimitsWork) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    // A sparse index of 200 MB cannot be mapped within 60 MB of address space.
    ASSERT_EQ(run_in(dir.path(), "truncate -s 200M db.txt.index").status, 0);
    RunResult r = run_in(dir.path(), "ulimit -v 60000; " + kProgram + " -f db.txt q.txt");
    EXPECT_TRUE(std::regex_match(r.out, std::regex(query_line("q.txt", 1, true)))) << r.out;
    EXPECT_EQ(r.err, "Error reading index 'db.txt.index': Cannot allocate memory; the query is not answered\n");
    EXPECT_EQ(matches(), "");
}

TEST_F(HostileQuery, ClosedStandardStreamsNeverReachTheMatchesFile) {
    std::filesystem::remove(dir.file("db.txt.index"));
    run_in(dir.path(), kProgram + " -f db.txt q.txt 0<&- 1>&- 2>&-");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("matches")));
    EXPECT_EQ(matches(), "");
}

TEST_F(HostileQuery, RefusesAnOversizedQueryBeforeWalkingIt) {
    // A star of 40,000 edges: its paths alone would take minutes to walk.
    std::vector<std::pair<int, int>> star;
    for (int i = 1; i <= 40000; ++i) star.push_back({0, i});
    write_file(dir.file("q.txt"), graph_text("star", std::vector<std::string>(40001, "C"), star));
    write_file(dir.file("matches"), "old\n");
    RunResult r = run_in(dir.path(), kProgram + " -f db.txt q.txt");
    EXPECT_TRUE(std::regex_match(r.out, std::regex(query_line("q.txt", 3, true)))) << r.out;
    EXPECT_EQ(r.err,
              "Error in query 'q.txt': its first graph cannot be searched, node 0 has more than the 32767 edges in one "
              "direction the matching library holds\n");
    EXPECT_EQ(matches(), "");
}

TEST_F(HostileQuery, SearchesTheLargestQueryOnASmallStack) {
    // A path of 65,535 distinct labels: one search level per node.
    const int n = 65535;
    std::vector<std::pair<int, int>> path;
    for (int i = 0; i + 1 < n; ++i) path.push_back({i, i + 1});
    write_file(dir.file("p.txt"), graph_text("p", distinct_labels(n), path));
    RunResult r = run_in(dir.path(), "ulimit -s 1024; " + kProgram + " -b p.txt && " + kProgram + " -f p.txt p.txt");
    EXPECT_EQ(r.err, "");
    std::string expected = "0\t";
    for (int i = 0; i < n; ++i) expected += std::to_string(i) + ":" + std::to_string(i) + (i + 1 < n ? " " : "\n");
    EXPECT_EQ(matches(), expected);
}

TEST_F(HostileQuery, RunningOutOfMemoryFailsTheQuery) {
    if (!kAddressSpaceLimitsWork) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    write_file(dir.file("q.txt"), exhausting_database(false));
    RunResult r = run_in(dir.path(), "ulimit -v 500000; " + kProgram + " -f db.txt q.txt");
    EXPECT_TRUE(std::regex_match(r.out, std::regex(query_line("q.txt", 1, true)))) << r.out;
    EXPECT_EQ(r.err, "Error answering query 'q.txt': out of memory walking the query's paths\n");
    EXPECT_EQ(r.status, 0);
}

class HostileBuild : public ::testing::TestWithParam<std::string> {
protected:
    TempDir dir;
    bool nodesets() const { return GetParam() == kNodesets; }
    std::string build_command(const std::string& db) const {
        return GetParam() + (nodesets() ? " 1 -b " : " -b ") + db;
    }
};

TEST_P(HostileBuild, KeepsWorkingWhenTheReaderOfItsOutputIsGone) {
    // The cut-short graph makes a diagnostic after standard output has closed.
    write_file(dir.file("sp.txt"), "#a 2 C C 1 0 1\nxx\n");
    RunResult r = run_in(dir.path(), "bash -c 'set -o pipefail; (sleep 0.2; exec " + build_command("sp.txt") + ") | true'");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("Error reading database 'sp.txt': reading stopped at graph 1"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("sp.txt.index")));
}

TEST_P(HostileBuild, RunningOutOfMemoryFailsTheBuildAndKeepsTheOldIndex) {
    if (!kAddressSpaceLimitsWork) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
    write_file(dir.file("k.txt"), exhausting_database(nodesets()));
    write_file(dir.file("k.txt.index"), "old");
    RunResult r = run_in(dir.path(), "ulimit -v 500000; " + build_command("k.txt"));
    EXPECT_TRUE(r.out.size() > kBuildFailure.size() &&
                r.out.compare(r.out.size() - kBuildFailure.size(), kBuildFailure.size(), kBuildFailure) == 0)
        << r.out;
    EXPECT_TRUE(std::regex_match(r.err, std::regex("Error writing index 'k\\.txt\\.index': out of memory indexing graph 0 "
                                                   "after \\d+( M)? tree nodes; no index was written and any earlier "
                                                   "index file is left untouched\n")))
        << r.err;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(read_file(dir.file("k.txt.index")) == "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

std::string console_name(const ::testing::TestParamInfo<std::string>& program) {
    return program.param == kNodesets ? "nodesets" : "console";
}

INSTANTIATE_TEST_SUITE_P(BothConsoles, HostileBuild, ::testing::Values(kProgram, kNodesets), console_name);

}  // namespace
