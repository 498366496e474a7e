// omvik convert between the text format and gspan, run as a program: a
// text file omvik wrote comes back byte for byte through gspan, and any
// text database whose nodes are all declared gives the same index after a
// trip through gspan. Also omvik build and query reading gspan directly.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/run_omvik.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::omvik_in;
using testing_support::read_file;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

// A text database with the reader's quirks: labels with '%' and a leading
// '#', repeated and reversed edges, self-loops, zero-padded and signed
// numbers, any whitespace between tokens. Every edge names declared nodes.
std::string quirky_database(unsigned seed, int graphs) {
    std::mt19937 random(seed);
    const std::vector<std::string> labels = {"C", "N", "O", "%", "a%20b", "#h", "100%", "\xc3\xa9", "Cl"};
    const std::vector<std::string> blanks = {" ", "\n", "\t", "  \r\n", "\v"};
    auto blank = [&] { return blanks[random() % blanks.size()]; };
    auto pick = [&](std::size_t n) { return static_cast<int>(random() % n); };
    std::string text;
    for (int g = 0; g < graphs; ++g) {
        const int n = 1 + pick(7);
        text += "#g" + std::to_string(g) + (pick(4) == 0 ? "%" : "") + blank() + std::to_string(n);
        for (int i = 0; i < n; ++i) text += blank() + labels[static_cast<std::size_t>(pick(labels.size()))];
        const int m = pick(10);
        text += blank() + (pick(5) == 0 ? "+" : "") + std::to_string(m);
        for (int e = 0; e < m; ++e) {
            const int u = pick(static_cast<std::size_t>(n)), v = pick(static_cast<std::size_t>(n));
            text += blank() + (pick(6) == 0 ? "0" : "") + std::to_string(u) + blank() + std::to_string(v);
        }
        text += blank();
    }
    return text;
}

TEST(FormatRoundTrip, AnyDeclaredTextGivesTheSameIndexThroughGspan) {
    for (unsigned seed : {1u, 2u, 3u}) {
        TempDir dir;
        write_file(dir.file("db.txt"), quirky_database(seed, 300));
        ASSERT_EQ(omvik_in(dir, "convert -q db.txt -o db.gspan").status, 0) << seed;
        ASSERT_EQ(omvik_in(dir, "convert -q db.gspan -o back.txt").status, 0) << seed;
        ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0) << seed;
        ASSERT_EQ(omvik_in(dir, "build -q back.txt").status, 0) << seed;
        EXPECT_EQ(read_file(dir.file("back.txt.index")), read_file(dir.file("db.txt.index"))) << "seed " << seed;
    }
}

TEST(FormatRoundTrip, TextOmvikWroteComesBackByteForByteThroughGspan) {
    TempDir dir;
    // Edges out of order and repeated, nodes declared by 'v' lines, labels
    // that need escaping, an edge without one.
    write_file(dir.file("set.gspan"),
               "t # a\nv 0 C\nv 1 O\nv 2 N\ne 2 1 1\ne 0 1 a b\ne 1 0 a b\ne 2 2 1\nt # b\nv 0 100%\nv 1 #x\ne 1 0\n");
    ASSERT_EQ(omvik_in(dir, "convert -q set.gspan -o first.txt").status, 0);
    ASSERT_EQ(omvik_in(dir, "convert -q first.txt -o again.gspan").status, 0);
    ASSERT_EQ(omvik_in(dir, "convert -q again.gspan -o second.txt").status, 0);
    EXPECT_EQ(read_file(dir.file("first.txt")), "#a\n3\nC O N\n3\n0 1:a%20b\n1 2:1\n2 2:1\n#b\n2\n100% #x\n1\n0 1\n");
    EXPECT_EQ(read_file(dir.file("again.gspan")),
              "t # a\nv 0 C\nv 1 O\nv 2 N\ne 0 1 a%20b\ne 1 2 1\ne 2 2 1\nt # b\nv 0 100%\nv 1 #x\ne 0 1\nt # -1\n");
    EXPECT_EQ(read_file(dir.file("second.txt")), read_file(dir.file("first.txt")));
}

TEST(FormatRoundTrip, BuildAndQueryReadGspanAndNameGraphsByTheSetsIds) {
    TempDir dir;
    write_file(dir.file("set.gspan"),
               "t # 17\nv 0 C\nv 1 O\ne 0 1 1\nt # 40\nv 0 C\nt # 98\nv 0 O\nv 1 C\ne 1 0 2\nt # -1\n");
    // An unlabelled query edge meets every edge.
    write_file(dir.file("q.gspan"), "t # q\nv 0 O\nv 1 C\ne 0 1\nt # q2\nv 0 O\nv 1 C\ne 0 1 2\n");
    const RunResult build = omvik_in(dir, "build set.gspan");
    EXPECT_EQ(build.status, 0) << build.err;
    EXPECT_TRUE(read_file(dir.file("set.gspan.omvik.stamp")).find("from gspan\n") != std::string::npos);
    const RunResult query = omvik_in(dir, "query set.gspan q.gspan --graphs --names");
    EXPECT_EQ(query.status, 0) << query.err;
    EXPECT_EQ(query.out, "0\t17\n0\t98\n1\t98\n");
    EXPECT_EQ(query.err, "");
}

TEST(FormatRoundTrip, ReadsGzippedFilesAsThePlainOnes) {
    TempDir dir;
    write_file(dir.file("db.txt"), quirky_database(7, 50));
    write_file(dir.file("set.gspan"), "t # 1\nv 0 C\nv 1 O\ne 0 1 1\n");
    ASSERT_EQ(testing_support::run_in(dir.path(), "gzip -k db.txt set.gspan").status, 0);
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    const RunResult build = omvik_in(dir, "build -q db.txt.gz");
    EXPECT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(read_file(dir.file("db.txt.gz.omvik.txt")), read_file(dir.file("db.txt")));
    EXPECT_EQ(read_file(dir.file("db.txt.gz.omvik.txt.index")), read_file(dir.file("db.txt.index")));
    for (const char* name : {"db.txt", "set.gspan"}) {
        ASSERT_EQ(omvik_in(dir, std::string("convert -q --to gspan ") + name + " -o plain").status, 0);
        ASSERT_EQ(omvik_in(dir, std::string("convert -q --to gspan ") + name + ".gz -o gzipped").status, 0);
        EXPECT_EQ(read_file(dir.file("gzipped")), read_file(dir.file("plain"))) << name;
    }
}

}  // namespace
