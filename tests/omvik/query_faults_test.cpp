// omvik query where the database does not hold what its index says, where a
// timeout cuts a search short, and over files copied with whole-second times.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/run_omvik.h"
#include "tests/support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Three C-O graphs; the query C-O finds each.
const char* kDatabase = "#g0 2 C O 1 0 1\n#g1 2 C O 1 0 1\n#g2 2 C O 1 0 1\n";
const char* kCarbonOxygen = "#q 2 C O 1 0 1\n";

// A candidate whose header was damaged after the build, keeping the size and
// the time: every graph's place is still the index's, its bytes are not.
TEST(ACandidateThatCannotBeRead, FailsTheQueryNamingTheGraphAndLine) {
    for (bool sidecar : {true, false}) {
        SCOPED_TRACE(sidecar ? "with its sidecar" : "without its sidecar");
        TempDir dir;
        write_file(dir.file("db.txt"), kDatabase);
        write_file(dir.file("q.txt"), kCarbonOxygen);
        ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
        if (!sidecar) fs::remove(dir.file("db.txt.index.omvik"));
        const auto written = fs::last_write_time(dir.file("db.txt"));
        std::string bytes = read_file(dir.file("db.txt"));
        bytes[bytes.find("#g1")] = 'x';
        write_file(dir.file("db.txt"), bytes);
        fs::last_write_time(dir.file("db.txt"), written);

        const RunResult r = omvik_in(dir, "query -q --graphs db.txt q.txt");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "0\t0\n");
        EXPECT_EQ(r.err, "omvik: db.txt: a candidate of query 0 cannot be read: graph 1 (line 2) does not begin with a "
                         "'#' header: found 'xg1'; run `omvik build db.txt`\n");
    }
}

// A graph of `nodes` carbons and no edges.
std::string carbons(const std::string& name, int nodes) {
    std::string text = "#" + name + " " + std::to_string(nodes);
    for (int i = 0; i < nodes; ++i) text += " C";
    return text + " 0\n";
}

TEST(ATimeout, CutsAQueryWithoutAPartialRecordOrAVerifiedCount) {
    struct Case {
        const char* what;
        std::string database, query, args, err;
    };
    // Six isolated carbons have 30!/24! matches in thirty: far more than a
    // short timeout lets the search count.
    const Case cases[] = {
        {"in the search of a candidate", carbons("big", 30), carbons("q", 6), "--count --timeout 0.2 -j1",
         "omvik: query 0 (q) timed out after 0.200 s: 0 of 1 candidates verified\n"},
        // A star's walk from each of its leaves passes every other leaf.
        {"in the walk of the query's own paths", kCarbonOxygen,
         [] {
             std::string star = carbons("star", 3000);
             star.resize(star.size() - 2);
             star += "2999";
             for (int leaf = 1; leaf < 3000; ++leaf) star += " 0 " + std::to_string(leaf);
             return star + "\n";
         }(),
         "--timeout 0.05", "omvik: query 0 (star) timed out after 0.050 s: before its candidates were found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir.file("db.txt"), c.database);
        write_file(dir.file("q.txt"), c.query);
        ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
        const RunResult r = omvik_in(dir, "query -q " + c.args + " db.txt q.txt");
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// Sets `path`'s modification time to whole seconds.
void drop_fraction(const std::string& path) {
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const auto fraction = std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    fs::last_write_time(path, fs::last_write_time(path) - fraction);
}

// rsync and some file systems keep whole seconds: the sidecar still knows
// its files by their size and second.
TEST(ACopyThatKeepsWholeSeconds, LeavesTheSidecarFresh) {
    TempDir dir;
    write_file(dir.file("db.txt"), kDatabase);
    write_file(dir.file("q.txt"), kCarbonOxygen);
    // The database a few seconds older than its index, with a fraction.
    fs::last_write_time(dir.file("db.txt"), fs::last_write_time(dir.file("db.txt")) - std::chrono::milliseconds(5500));
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    drop_fraction(dir.file("db.txt"));
    drop_fraction(dir.file("db.txt.index"));

    const RunResult r = omvik_in(dir, "query --graphs db.txt q.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0\t0\n0\t1\n0\t2\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(omvik_in(dir, "info --check db.txt").status, 0);
}

// An edit in the second of the build keeps the database's time in whole
// seconds; the check counts the graphs.
TEST(InfoCheck, FindsAnIndexOfAnotherGraphCount) {
    TempDir dir;
    write_file(dir.file("db.txt"), kDatabase);
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    fs::remove(dir.file("db.txt.index.omvik"));
    const auto built = fs::last_write_time(dir.file("db.txt"));
    write_file(dir.file("db.txt"), std::string(kDatabase) + "#g3 1 C 0\n");
    fs::last_write_time(dir.file("db.txt"), built);

    const RunResult r = omvik_in(dir, "info --check db.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.substr(r.out.find('\n') + 1),
              "db.txt.index: stale (it indexes 3 graphs, the database holds 4), 0.0 MB, 4 paths\n"
              "db.txt.index.omvik: missing\n");
}

}  // namespace
