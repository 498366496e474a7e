// omvik over edge-labelled text: the index is the one of the same file
// without labels, and a query's labelled edges meet only edges of their label.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/run_omvik.h"
#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

// g0 has a C=O and a C-O, g1 only a C-O and an unlabelled C-O, g2 no label.
const char* const kDatabase =
    "#g0 3 C O C 2 0 1:= 2 1:-\n"
    "#g1 3 C O C 2 0 1:- 1 2\n"
    "#g2 2 C O 1 0 1\n";

}  // namespace

TEST(EdgeLabelledDatabase, IndexesAsTheSameFileWithoutLabels) {
    TempDir dir;
    write_file(dir.file("labelled.txt"), kDatabase);
    write_file(dir.file("plain.txt"), std::regex_replace(std::string(kDatabase), std::regex(":[^ \n]*"), ""));
    ASSERT_EQ(omvik_in(dir, "build -q labelled.txt").status, 0);
    ASSERT_EQ(omvik_in(dir, "build -q plain.txt").status, 0);
    EXPECT_EQ(read_file(dir.file("labelled.txt.index")), read_file(dir.file("plain.txt.index")));
}

TEST(EdgeLabelledQuery, MeetsOnlyEdgesOfItsLabelUnlessTheyAreIgnored) {
    const struct {
        const char* name;
        const char* query;
        const char* options;
        int status;
        const char* out;
    } cases[] = {
        {"a double bond", "#q 2 C O 1 0 1:=\n", "", 0, "0\t0\t0:0 1:1\n"},
        {"a single bond, not an unlabelled edge", "#q 2 C O 1 0 1:-\n", "", 0, "0\t0\t0:2 1:1\n0\t1\t0:0 1:1\n"},
        {"an unlabelled edge meets every edge", "#q 2 C O 1 0 1\n", "--graphs", 0, "0\t0\n0\t1\n0\t2\n"},
        {"ignored labels", "#q 2 C O 1 0 1:=\n", "--graphs --edge-labels ignore", 0, "0\t0\n0\t1\n0\t2\n"},
        {"a label no edge has", "#q 2 C O 1 0 1:#\n", "", 1, ""},
        {"two labelled edges", "#q 3 C O C 2 0 1:= 1 2:-\n", "--count", 0, "0\t0\t1\n"},
    };
    TempDir dir;
    write_file(dir.file("db.txt"), kDatabase);
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    for (const auto& c : cases) {
        write_file(dir.file("q.txt"), c.query);
        RunResult r = omvik_in(dir, std::string("query db.txt q.txt ") + c.options);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
    }
}

TEST(EdgeLabelledQuery, RefusesAnEmptyLabelOrOneEdgeWithTwoNamingGraphAndLine) {
    const struct {
        const char* query;
        const char* err;
    } cases[] = {
        {"#q 2 C O 1\n0 1:\n", "omvik: q.txt: graph 0 (line 2) has an edge with an empty label: found '1:'; no query is answered\n"},
        {"#q0 1 C 0\n#q1 2 C O 2\n0 1:=\n1 0:-\n",
         "omvik: q.txt: graph 1 (line 2) labels edge '0 1' both '=' and '-'; no query is answered\n"},
    };
    TempDir dir;
    write_file(dir.file("db.txt"), kDatabase);
    for (const auto& c : cases) {
        write_file(dir.file("q.txt"), c.query);
        RunResult r = omvik_in(dir, "query --build db.txt q.txt");
        EXPECT_EQ(r.status, 2) << c.query;
        EXPECT_EQ(r.err, c.err) << c.query;
    }
}

TEST(EdgeLabelledDatabase, InfoCountsItsLabelledEdgesAndDistinctEdgeLabels) {
    TempDir dir;
    write_file(dir.file("db.txt"), kDatabase);
    write_file(dir.file("plain.txt"), "#g 2 C O 1 0 1\n");
    const RunResult labelled = omvik_in(dir, "info db.txt");
    EXPECT_EQ(labelled.out.substr(0, labelled.out.find('\n')),
              "db.txt: 3 graphs, 8 nodes, 5 edges, 2 labels, 3 labelled edges, 2 edge labels");
    const RunResult json = omvik_in(dir, "info --format jsonl db.txt");
    EXPECT_NE(json.out.find(R"("labels":2,"labelled_edges":3,"edge_labels":2,"index")"), std::string::npos) << json.out;
    // A manifest's shards count each edge label once.
    ASSERT_EQ(omvik_in(dir, "shard -q db.txt --into 2 -o shards").status, 0);
    const RunResult sharded = omvik_in(dir, "info shards/manifest.tsv");
    EXPECT_EQ(sharded.out.substr(0, sharded.out.find('\n')),
              "shards/manifest.tsv: 2 shards, 3 graphs, 8 nodes, 5 edges, 2 labels, 3 labelled edges, 2 edge labels");
    // Without edge labels info says what it said before them.
    const RunResult plain = omvik_in(dir, "info plain.txt");
    EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')), "plain.txt: 1 graph, 2 nodes, 1 edge, 2 labels");
}

// The build reads node labels only: a bad edge label shows when a labelled
// query reads the graph, and no new build would mend it.
TEST(EdgeLabelledDatabase, ABadEdgeLabelFailsALabelledQueryNamingGraphAndLine) {
    TempDir dir;
    write_file(dir.file("db.txt"), "#g0 2 C O 1 0 1:=\n#g1 2 C O 1\n0 1:\n");
    write_file(dir.file("q.txt"), "#q 2 C O 1 0 1:=\n");
    const RunResult r = omvik_in(dir, "query --build db.txt q.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "omvik: db.txt: a candidate of query 0 cannot be read: graph 1 (line 3) has an edge with an empty "
                     "label: found '1:'\n");
}
