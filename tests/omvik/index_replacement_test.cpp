// An index and its sidecar replaced by a build while queries run: a query
// opens a pair that one build put there, and a build killed between putting
// the sidecar and the index in place leaves a pair that still answers when
// the data did not change.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/run_omvik.h"
#include "tests/support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kOmvik = OMVIK;

// `count` graphs C-O-N, every third C-O.
std::string database(int count) {
    std::string text;
    for (int g = 0; g < count; ++g)
        text += g % 3 == 0 ? graph_text("g" + std::to_string(g), {"C", "O"}, {{0, 1}})
                           : graph_text("g" + std::to_string(g), {"C", "O", "N"}, {{0, 1}, {1, 2}});
    return text;
}

// The sidecar goes in place before the index: a build killed between the
// two leaves the new sidecar beside the earlier index.
TEST(ASidecarBesideTheIndexItReplaced, AnswersWhenTheDataDidNotChange) {
    struct Case {
        const char* what;
        std::string rebuilt_from;  // empty: the database as it was
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {"the same data", "", 0, "0\t0\n0\t1\n0\t2\n0\t3\n", ""},
        {"other data", database(5), 2, "",
         "omvik: db.txt.index.omvik: the index's sidecar is stale: the database or its index changed after it was "
         "written; run `omvik build db.txt` (or add --build)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir.file("db.txt"), database(4));
        write_file(dir.file("q.txt"), graph_text("q", {"C", "O"}, {{0, 1}}));
        ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
        // The earlier index itself, its time and all, kept under another name.
        ASSERT_EQ(::link(dir.file("db.txt.index").c_str(), dir.file("earlier.index").c_str()), 0);
        if (!c.rebuilt_from.empty()) write_file(dir.file("db.txt"), c.rebuilt_from);
        ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
        fs::rename(dir.file("earlier.index"), dir.file("db.txt.index"));
        const RunResult r = omvik_in(dir, "query --graphs db.txt q.txt");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// A race run briefly: concurrent builds of one database, each then querying
// the index it built (or another's of the same data).
TEST(ConcurrentBuildingQueries, EachAnswer) {
    TempDir dir;
    write_file(dir.file("db.txt"), database(3000));
    write_file(dir.file("q.txt"), graph_text("q", {"C", "O", "N"}, {{0, 1}, {1, 2}}));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        fs::remove(dir.file("db.txt.index"));
        fs::remove(dir.file("db.txt.index.omvik"));
        std::string four;
        for (int i = 0; i < 4; ++i)
            four += "(" + kOmvik + " query -q --build --count db.txt q.txt > out." + std::to_string(i) + " 2>&1; echo $? > status." +
                    std::to_string(i) + ") & ";
        ASSERT_EQ(run_in(dir.path(), "(" + four + "wait)").status, 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(read_file(dir.file("status." + std::to_string(i))), "0\n") << read_file(dir.file("out." + std::to_string(i)));
        }
    }
}

}  // namespace
