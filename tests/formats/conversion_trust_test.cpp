// omvik on gspan files it must not trust blindly, run as a program: a line
// that expands past any graph's size, a file whose first thousand records
// are all bad, two files of one name sharing a cache folder, and a
// conversion replaced by another file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_omvik.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

using testing_support::omvik_in;

// 14 MB of gzip made a 3 GB line; 70 MB are enough to pass the bound.
TEST(ConversionTrust, RefusesALineLongerThanAnyGraphsWritingNothing) {
    ts::TempDir dir;
    ASSERT_EQ(ts::run_in(dir.path(), "({ printf 't # 0\\nv 0 '; head -c 70000000 /dev/zero | tr '\\0' C; } "
                                                  "| gzip -1 > long.gspan.gz)")
                  .status,
              0);
    const ts::RunResult run = omvik_in(dir, "convert long.gspan.gz -o long.txt");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "omvik: long.gspan.gz: line 2 is longer than 64 MiB: not a file of graphs; nothing was written\n");
    EXPECT_FALSE(fs::exists(dir.file("long.txt")));
}

TEST(ConversionTrust, StopsAtOnceWhenTheFirstThousandRecordsAreAllBad) {
    ts::TempDir dir;
    std::string bad;
    for (int i = 0; i < 1000; ++i) bad += "t # " + std::to_string(i) + "\nv 1 C\n";
    ts::write_file(dir.file("bad.gspan"), bad + "t # ok\nv 0 C\n");
    const ts::RunResult run = omvik_in(dir, "build bad.gspan");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "omvik: bad.gspan: does not read as gspan: the first 1,000 records are all bad; nothing was written\n");
    EXPECT_EQ(ts::files_in(dir.path()), std::vector<std::string>{"bad.gspan"});
}

TEST(ConversionTrust, KeepsTwoFilesOfOneNameApartInACacheFolder) {
    ts::TempDir dir;
    fs::create_directories(dir.file("a"));
    fs::create_directories(dir.file("b"));
    ts::write_file(dir.file("a/m.gspan"), "t # a\nv 0 C\n");
    ts::write_file(dir.file("b/m.gspan"), "t # b\nv 0 N\n");
    // Equal sizes and times: only the path tells them apart.
    ASSERT_EQ(ts::run_in(dir.path(), "touch -r a/m.gspan b/m.gspan").status, 0);
    ts::write_file(dir.file("q.txt"), "#q 1 N 0\n");
    for (const char* db : {"a/m.gspan", "b/m.gspan"})
        ASSERT_EQ(omvik_in(dir, std::string("build -q --cache cache ") + db).status, 0) << db;
    const ts::RunResult a = omvik_in(dir, "query --cache cache a/m.gspan q.txt --graphs --names");
    const ts::RunResult b = omvik_in(dir, "query --cache cache b/m.gspan q.txt --graphs --names");
    EXPECT_EQ(a.status, 1) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.out, "0\tb\n");
    // Each stamp records the file it was made from.
    std::string stamps;
    for (const std::string& file : ts::files_in(dir.file("cache")))
        if (file.size() > 6 && file.substr(file.size() - 6) == ".stamp") stamps += ts::read_file(dir.file("cache/" + file));
    for (const char* db : {"/a/m.gspan\n", "/b/m.gspan\n"}) EXPECT_NE(stamps.find(db), std::string::npos) << stamps;
}

TEST(ConversionTrust, RefusesAConversionReplacedByAnotherFile) {
    ts::TempDir dir;
    ts::write_file(dir.file("m.gspan"), "t # m\nv 0 C\n");
    ts::write_file(dir.file("other.txt"), "#other 1 N 0\n");
    ASSERT_EQ(omvik_in(dir, "build -q m.gspan").status, 0);
    ASSERT_EQ(omvik_in(dir, "convert -q other.txt -o m.gspan.omvik.txt").status, 0);
    const ts::RunResult run = omvik_in(dir, "query m.gspan other.txt");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "omvik: m.gspan: its conversion m.gspan.omvik.txt is stale: it has been changed since it was converted; "
              "add --build to make it again\n");
    const ts::RunResult rebuilt = omvik_in(dir, "query --build m.gspan other.txt");
    EXPECT_EQ(rebuilt.status, 1) << rebuilt.err;
}

}  // namespace
