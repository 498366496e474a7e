// omvik's filter by edge-triple counts, DB.index.triples: written by a build
// of edge-labelled data alone, it drops the candidates a query's labelled
// edges cannot meet and nothing else, and a query refuses it stale or
// damaged as it refuses a sidecar.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/run_omvik.h"
#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

// Held as a std::string so that the stale case below can join it into a shell command line with +.
const std::string kOmvik = OMVIK;

// g0: a labelled loop, a C=O and a C-O; g1: two C=O; g2: an O=C; g3: an
// unlabelled C-O.
const char* const kDatabase =
    "#g0 3 C O C 3 0 0:r 0 1:= 2 1:-\n"
    "#g1 4 C O O C 3 0 1:= 0 2:= 3 3\n"
    "#g2 2 O C 1 0 1:=\n"
    "#g3 2 C O 1 0 1\n";

// Takes the first "candidates" number in the stats text, so it suits the runs here, which each put
// one query in q.txt. Text without such a number gives "none", which equals no expected count and
// so fails the comparison instead of passing unnoticed.
std::string candidates_of(const std::string& stats) {
    std::smatch found;
    return std::regex_search(stats, found, std::regex("\"candidates\":([0-9]+)")) ? found[1].str() : "none";
}

// Flips one bit of one byte and rewrites the file at the same length. Despite its name, from_end
// counts from the start when it is zero or positive and from the end only when negative: 0 is the
// first byte, -2 the last but one. The position must lie inside the file, as nothing checks it.
void flip_byte(const std::string& path, long from_end) {
    std::string bytes = read_file(path);
    char& byte = bytes[static_cast<std::size_t>(from_end < 0 ? static_cast<long>(bytes.size()) + from_end : from_end)];
    byte = static_cast<char>(byte ^ 0x10);
    write_file(path, bytes);
}

}  // namespace

// Runs each query twice, with the triples file in place and with it moved away, and expects equal
// output and exit status. The candidate count shows that the filter took part: for two C=O on one
// C only g1 is left, since g0 and g2 have one C=O each and the edge of g3 has no label.
TEST(EdgeTripleFilter, DropsTheCandidatesALabelledEdgeCannotMeetAndAnswersAsWithoutIt) {
    const struct {
        const char* name;
        const char* query;
        const char* options;
        const char* candidates;  // after the filter
        const char* out;
    } cases[] = {
        {"one C=O", "#q 2 C O 1 0 1:=\n", "--graphs", "3", "0\t0\n0\t1\n0\t2\n"},
        {"two C=O on one C", "#q 3 C O O 2 0 1:= 0 2:=\n", "--graphs", "1", "0\t1\n"},
        {"a labelled loop", "#q 1 C 1 0 0:r\n", "--graphs", "1", "0\t0\n"},
        {"a labelled edge no database edge of that kind has", "#q 2 C O 1 0 1:-\n", "--count", "1", "0\t0\t1\n"},
        {"a label no edge has", "#q 2 C O 1 0 1:#\n", "--graphs", "0", ""},
        {"an unlabelled edge, not filtered", "#q 2 C O 1 0 1\n", "--graphs", "4", "0\t0\n0\t1\n0\t2\n0\t3\n"},
        {"labels ignored, not filtered", "#q 2 C O 1 0 1:-\n", "--graphs --edge-labels ignore", "4",
         "0\t0\n0\t1\n0\t2\n0\t3\n"},
    };
    TempDir dir;
    write_file(dir.file("db.txt"), kDatabase);
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    ASSERT_TRUE(std::filesystem::exists(dir.file("db.txt.index.triples")));
    for (const auto& c : cases) {
        write_file(dir.file("q.txt"), c.query);
        const std::string query = std::string("query --stats stats db.txt q.txt ") + c.options;
        const RunResult filtered = omvik_in(dir, query);
        EXPECT_EQ(filtered.out, c.out) << c.name;
        EXPECT_EQ(filtered.err, "") << c.name;
        // Must be read before the second run, which is given the same stats file name.
        EXPECT_EQ(candidates_of(read_file(dir.file("stats"))), c.candidates) << c.name;
        // Renaming sets the file aside unchanged, so the next case can filter with it again
        // without another build.
        std::filesystem::rename(dir.file("db.txt.index.triples"), dir.file("kept"));
        const RunResult alone = omvik_in(dir, query);
        std::filesystem::rename(dir.file("kept"), dir.file("db.txt.index.triples"));
        EXPECT_EQ(alone.out, filtered.out) << c.name;
        // The two runs are compared with each other, not with a fixed status, because the table
        // includes a query that matches nothing.
        EXPECT_EQ(alone.status, filtered.status) << c.name;
        EXPECT_EQ(alone.err, "") << c.name;
    }
}

// The three builds share one directory and database name on purpose: the second leaves a triples
// file behind, so the last check proves that a build deletes it and not merely that none was
// written.
TEST(EdgeTripleFile, IsWrittenForEdgeLabelledDataAloneAndRemovedOnceItHasNone) {
    TempDir dir;
    write_file(dir.file("db.txt"), "#g0 2 C O 1 0 1\n");
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("db.txt.index.triples")));
    write_file(dir.file("db.txt"), kDatabase);
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("db.txt.index.triples")));
    write_file(dir.file("db.txt"), "#g0 2 C O 1 0 1\n");
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("db.txt.index.triples")));
}

TEST(EdgeTripleFile, AQueryAndInfoSayItStaleOrDamagedAndAQueryAnswersWithoutItMissing) {
    // The refusals share this opening and, apart from the damaged entry's, the ending below; that
    // one offers no --build.
    const std::string refused = "omvik: db.txt.index.triples: the index's edge-triple counts are ";
    const std::string rebuild = "; run `omvik build db.txt` (or add --build)\n";
    // The counts follow from kDatabase: 3+4+2+2 nodes, 3+3+1+1 edges, and 3+2+1 labelled edges, as
    // the loop 3 3 in g1 and the edge of g3 carry no label. The edge labels are r, = and -.
    const std::string info =
        "db.txt: 4 graphs, 11 nodes, 8 edges, 2 labels, 6 labelled edges, 3 edge labels\n"
        "db.txt.index: fresh, 0.0 MB, 6 paths\ndb.txt.index.omvik: fresh\n";
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; kOmvik is
        // reachable from them as a namespace-scope constant.
        void (*spoil)(const TempDir&);
        int status;
        std::string err;
        std::string info_line;
    } cases[] = {
        {"missing", [](const TempDir& dir) { std::filesystem::remove(dir.file("db.txt.index.triples")); }, 0, "",
         "db.txt.index.triples: missing\n"},
        {"of another version of the database",
         [](const TempDir& dir) {
             // The counts of the same bytes modified at another time.
             std::filesystem::copy_file(dir.file("db.txt.index.triples"), dir.file("earlier"));
             // The new modification time alone would affect more than the triples, so the build
             // refreshes the index and sidecar, which the expected info lines call fresh. The copy
             // has to be taken before this build replaces the triples file.
             run_in(dir.path(), "touch -d @1700000000 db.txt && " + kOmvik + " build -q db.txt");
             // Overwrites the newly built counts with the earlier ones, leaving the triples as the
             // only stale file.
             std::filesystem::rename(dir.file("earlier"), dir.file("db.txt.index.triples"));
         },
         2, refused + "stale: the database changed after they were written" + rebuild,
         "db.txt.index.triples: stale (the database changed after it was written)\n"},
        {"not such a file", [](const TempDir& dir) { flip_byte(dir.file("db.txt.index.triples"), 0); }, 2,
         refused + "damaged: it is not an omvik edge-triple file" + rebuild,
         "db.txt.index.triples: damaged (it is not an omvik edge-triple file)\n"},
        {"a damaged entry, found as it is read", [](const TempDir& dir) { flip_byte(dir.file("db.txt.index.triples"), -2); },
         2, refused + "damaged: a block of its entries does not match its checksum; run `omvik build db.txt`\n",
         "db.txt.index.triples: damaged (a block of its entries does not match its checksum)\n"},
    };
    for (const auto& c : cases) {
        // A new directory for each case keeps one case's spoiled file or changed time from
        // reaching the next.
        TempDir dir;
        write_file(dir.file("db.txt"), kDatabase);
        write_file(dir.file("q.txt"), "#q 2 C O 1 0 1:=\n");
        ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
        c.spoil(dir);
        const RunResult query = omvik_in(dir, "query --graphs db.txt q.txt");
        EXPECT_EQ(query.status, c.status) << c.name;
        EXPECT_EQ(query.err, c.err) << c.name;
        // A refused query must print no partial answer, so its output is expected to be empty.
        EXPECT_EQ(query.out, c.status == 0 ? "0\t0\n0\t1\n0\t2\n" : "") << c.name;
        const RunResult checked = omvik_in(dir, "info --check db.txt");
        EXPECT_EQ(checked.out, info + c.info_line) << c.name;
        // A missing triples file is reported yet leaves the check at status 0, while a stale or
        // damaged one gives 2, matching what the query does.
        EXPECT_EQ(checked.status, c.status == 0 ? 0 : 2) << c.name;
        // A build puts it right.
        ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
        EXPECT_EQ(omvik_in(dir, "query --graphs db.txt q.txt").out, "0\t0\n0\t1\n0\t2\n") << c.name;
        EXPECT_EQ(omvik_in(dir, "info --check db.txt").out, info + "db.txt.index.triples: fresh\n") << c.name;
    }
}

// Queries through the manifest while both shards are intact, then damages one shard's triples and
// expects info to fault that shard alone.
TEST(EdgeTripleFile, EachShardHasItsOwnWhichTheShardsQueryFiltersWithAndInfoChecks) {
    TempDir dir;
    write_file(dir.file("db.txt"), kDatabase);
    write_file(dir.file("q.txt"), "#q 3 C O O 2 0 1:= 0 2:=\n");
    ASSERT_EQ(omvik_in(dir, "shard -q db.txt --into 2 -o sh").status, 0);
    ASSERT_EQ(omvik_in(dir, "build -q sh/manifest.tsv").status, 0);
    const RunResult query = omvik_in(dir, "query --graphs --stats stats sh/manifest.tsv q.txt");
    EXPECT_EQ(query.out, "0\t1\n");
    // One candidate across both shards means that g0, g2 and g3 were dropped, wherever the split
    // put them.
    EXPECT_EQ(candidates_of(read_file(dir.file("stats"))), "1");
    // Comes after the query, which would otherwise meet the damaged entries.
    flip_byte(dir.file("sh/shard-1.txt.index.triples"), -2);
    const RunResult checked = omvik_in(dir, "info --check sh/manifest.tsv");
    EXPECT_EQ(checked.status, 2);
    EXPECT_NE(checked.out.find("sh/shard-0.txt.index.triples: fresh\n"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("sh/shard-1.txt.index.triples: damaged (a block of its entries does not match its checksum)\n"),
              std::string::npos)
        << checked.out;
}
