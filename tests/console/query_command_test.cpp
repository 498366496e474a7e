// omvik_console -f end to end: the timing line, the matches file and the
// messages for what cannot be answered.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "test_support.h"

using namespace testing_support;

namespace {

const std::string kProgram = OMVIK_CONSOLE;

// Only dots are escaped; any other character that is special in a regex keeps its special meaning.
std::string escaped(const std::string& text) { return std::regex_replace(text, std::regex(R"([.])"), R"(\.)"); }

// The seven-column line; `columns` of the five numbers are present, then `tail`.
std::string query_line(const std::string& db, const std::string& query, int columns = 5, const std::string& tail = "\n") {
    std::string line = "^" + escaped(db) + "\t" + escaped(query) + "\t";
    // Tabs go only between numbers, so `tail` has to bring its own separator: the default newline
    // ends a full line, while a shortened line passes a tab and the message that follows.
    for (int i = 0; i < columns; ++i) line += std::string(kSeconds) + (i + 1 < columns ? "\t" : "");
    return line + escaped(tail) + "$";
}

// GoogleTest makes a new fixture object for each test, so each test starts in an empty folder.
// Within a test the folder persists: the index left by build() serves all later query() calls.
class QueryCommand : public ::testing::Test {
protected:
    TempDir dir;

    // The ASSERT returns from this helper only, so after a failed build the test body still runs
    // on.
    void build(const std::string& db_text) {
        write_file(dir.file("db.txt"), db_text);
        RunResult r = run_in(dir.path(), kProgram + " -b db.txt");
        ASSERT_EQ(r.err, "");
    }
    // Running inside the folder with relative names keeps the random folder path out of the
    // output, which the tests compare as text.
    RunResult query(const std::string& query_text, const std::string& db = "db.txt") {
        write_file(dir.file("q.txt"), query_text);
        return run_in(dir.path(), kProgram + " -f " + db + " q.txt");
    }
    std::string matches() { return read_file(dir.file("matches")); }
    // A full line with status 0 does not mean that everything was read: runs with a missing input
    // print one too, so tests of failures also compare standard error.
    void expect_full_line(const RunResult& r) {
        EXPECT_TRUE(std::regex_match(r.out, std::regex(query_line("db.txt", "q.txt")))) << r.out;
        EXPECT_EQ(r.status, 0);
    }
};

// Each record is a name, the node count, the labels, the edge count and pairs of node positions:
// g0 is C-O-C with the edges 0-1 and 1-2. The expected matches below depend on the order of graphs
// and nodes here.
const char* kDatabase =
    "#g0 3 C O C 2 0 1 1 2\n"
    "#g1 1 Na 0\n"
    "#g2 4 C C O N 3 0 1 1 2 2 3\n"
    "#g3 2 N O 1 0 1\n"
    "#g4 3 O C C 2 0 1 0 2\n"
    "#g5 4 C O N C 3 0 1 1 2 2 3\n";

TEST_F(QueryCommand, FindsAQueryIdenticalToADatabaseGraph) {
    build(kDatabase);
    // This repeats g5. Read backwards its chain is C N O C, which does not fit the labels, so only
    // the identity mapping matches.
    RunResult r = query("#q 4 C O N C 3 0 1 1 2 2 3\n");
    expect_full_line(r);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(matches(), "5\t0:0 1:1 2:2 3:3\n");
}

TEST_F(QueryCommand, ListsEveryWayAQueryMatches) {
    build(kDatabase);
    // C-O: in g0 twice (both ends C), g2 once, g4 twice, g5 once.
    RunResult r = query("#q 2 C O 1 0 1\n");
    expect_full_line(r);
    EXPECT_EQ(matches(), "0\t0:0 1:1\n0\t0:2 1:1\n2\t0:1 1:2\n4\t0:1 1:0\n4\t0:2 1:0\n5\t0:0 1:1\n");
    // Query nodes are numbered in ascending order of their numbers in the file.
    query("#q 2 O C 1 1 0\n");
    // These are the same six matches with the sides exchanged, since node 0 is now the O. Writing
    // the edge as 1 0 instead of 0 1 changes nothing.
    EXPECT_EQ(matches(), "0\t0:1 1:0\n0\t0:1 1:2\n2\t0:2 1:1\n4\t0:0 1:1\n4\t0:0 1:2\n5\t0:1 1:0\n");
}

TEST_F(QueryCommand, ALabelTheDatabaseLacksLeavesNoMatch) {
    build(kDatabase);
    // Old content is planted so that an empty file afterwards proves that the run cleared it.
    write_file(dir.file("matches"), "old content\n");
    RunResult r = query("#q 2 C Xe 1 0 1\n");
    expect_full_line(r);
    EXPECT_EQ(matches(), "");
}

TEST_F(QueryCommand, ASingleNodeQueryMatchesEveryNodeWithItsLabel) {
    build(kDatabase);
    query("#q 1 N 0\n");
    EXPECT_EQ(matches(), "2\t0:3\n3\t0:0\n5\t0:2\n");
    query("#q 1 Na 0\n");
    EXPECT_EQ(matches(), "1\t0:0\n");
}

TEST_F(QueryCommand, EveryQueryGraphFiltersButOnlyTheFirstIsSearched) {
    build(kDatabase);
    // The second graph's paths are counted under graph number 1: the filter
    // keeps the graphs that have entries for them (here every graph with an N).
    RunResult r = query("#q 1 C 0\n#r 1 N 0\n");
    expect_full_line(r);
    // The N filter lets g2, g3 and g5 through, and g3 has no C. g0 and g4 do have C nodes but are
    // filtered out.
    EXPECT_EQ(matches(), "2\t0:0\n2\t0:1\n5\t0:0\n5\t0:3\n");
}

TEST_F(QueryCommand, SkipsCandidatesBeyondTheLastGraph) {
    build(kDatabase);
    // The database loses its last graphs after the build.
    write_file(dir.file("db.txt"), "#g0 3 C O C 2 0 1 1 2\n#g1 1 Na 0\n#g2 4 C C O N 3 0 1 1 2 2 3\n");
    // File times are coarse: make the change visibly later than the build.
    std::filesystem::last_write_time(dir.file("db.txt"),
                                     std::filesystem::last_write_time(dir.file("db.txt.index")) + std::chrono::seconds(2));
    RunResult r = query("#q 2 C O 1 0 1\n");
    expect_full_line(r);
    // The index still lists graphs 4 and 5 for C-O, but the database now ends at graph 2, so their
    // three matches drop out.
    EXPECT_EQ(matches(), "0\t0:0 1:1\n0\t0:2 1:1\n2\t0:1 1:2\n");
    EXPECT_NE(r.err.find("Warning: index 'db.txt.index' is older than its database 'db.txt'"), std::string::npos) << r.err;
}

TEST_F(QueryCommand, SaysWhichInputIsMissing) {
    struct Case {
        const char* remove;
        const char* error;
    } cases[] = {
        {"db.txt.index", "Error reading index 'db.txt.index': No such file or directory; build it with -b db.txt\n"},
        {"q.txt", "Error reading query 'q.txt': No such file or directory; the query has no graph\n"},
        {"db.txt", "Error reading database 'db.txt': No such file or directory; no candidate can be verified\n"},
    };
    for (const Case& c : cases) {
        // Each case removes a file, so all of them are put back before the next one.
        build(kDatabase);
        write_file(dir.file("q.txt"), "#q 1 N 0\n");
        write_file(dir.file("matches"), "old\n");
        std::filesystem::remove(dir.file(c.remove));
        // query() is not used here because it would write q.txt again and undo its removal.
        RunResult r = run_in(dir.path(), kProgram + " -f db.txt q.txt");
        expect_full_line(r);
        EXPECT_EQ(r.err, c.error);
        EXPECT_EQ(matches(), "") << c.remove;
    }
}

TEST_F(QueryCommand, RefusesToAnswerFromADamagedIndex) {
    build(kDatabase);
    std::string index = read_file(dir.file("db.txt.index"));
    write_file(dir.file("db.txt.index"), index + "trailing");
    write_file(dir.file("matches"), "old\n");
    RunResult r = query("#q 1 N 0\n");
    // One number is printed, then the message stands in place of the other four.
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex(query_line("db.txt", "q.txt", 1, "\tErrore irreversibile. Impossibile individuare i candidati.\n"))))
        << r.out;
    EXPECT_EQ(r.err, "Error reading index 'db.txt.index': damaged, bytes are left over after its tree; rebuild it with -b\n");
    EXPECT_EQ(matches(), "");
    EXPECT_EQ(r.status, 0);
}

// A graph of 65536 isolated nodes: one more than the matching library holds.
std::string too_many_nodes(const std::string& name) {
    std::string text = "#" + name + " 65536";
    for (int i = 0; i < 65536; ++i) text += " C";
    return text + " 0\n";
}

TEST_F(QueryCommand, RefusesAQueryTooLargeToSearch) {
    build(kDatabase);
    write_file(dir.file("matches"), "old\n");
    RunResult r = query(too_many_nodes("q"));
    EXPECT_TRUE(std::regex_match(
        r.out, std::regex(query_line("db.txt", "q.txt", 3, "\tErrore irreversibile. Impossibile individuare i candidati.\n"))))
        << r.out;
    EXPECT_EQ(r.err, "Error in query 'q.txt': its first graph cannot be searched, it has 65536 nodes, more than the 65535 the matching library holds\n");
    EXPECT_EQ(matches(), "");
}

TEST_F(QueryCommand, SkipsACandidateTooLargeToSearch) {
    // The big graph is number 0 and also holds a C, so it is a candidate. Skipping it must leave
    // the small graph its number 1.
    build(too_many_nodes("big") + "#small 2 C C 1 0 1\n");
    RunResult r = query("#q 1 C 0\n");
    expect_full_line(r);
    EXPECT_EQ(r.err, "Skipping database graph 0: it has 65536 nodes, more than the 65535 the matching library holds\n");
    EXPECT_EQ(matches(), "1\t0:0\n1\t0:1\n");
}

TEST_F(QueryCommand, FindsEdgelessGraphs) {
    build("#a 1 Na 0 #b 2 C O 1 0 1 #c 1 Na 0\n");
    query("#q 1 Na 0\n");
    EXPECT_EQ(matches(), "0\t0:0\n2\t0:0\n");
}

// Brute force: the number of injective label-preserving maps of the query's
// nodes that send every query edge onto a database edge.
struct SmallGraph {
    std::vector<int> labels;
    std::set<std::pair<int, int>> edges;  // both directions
};

// Backtracking places the query nodes in order. For the query C-O in g0 the C can go on node 0 or
// 2 and the O on node 1, which gives 2. Extra database edges between chosen nodes do not rule out
// a match.
long count_matches(const SmallGraph& q, const SmallGraph& g) {
    std::vector<int> image(q.labels.size(), -1);
    std::vector<bool> used(g.labels.size(), false);
    long found = 0;
    std::function<void(std::size_t)> extend = [&](std::size_t i) {
        if (i == q.labels.size()) {
            ++found;
            return;
        }
        for (std::size_t t = 0; t < g.labels.size(); ++t) {
            if (used[t] || g.labels[t] != q.labels[i]) continue;
            bool edges_ok = true;
            // Each query edge is tested when the later of its ends is placed. The sets hold both
            // directions, so looking up (i, j) alone is enough.
            for (std::size_t j = 0; j < i && edges_ok; ++j)
                if (q.edges.count({static_cast<int>(i), static_cast<int>(j)}) && !g.edges.count({static_cast<int>(t), image[j]}))
                    edges_ok = false;
            if (!edges_ok) continue;
            used[t] = true;
            image[i] = static_cast<int>(t);
            extend(i + 1);
            // Frees the node for the next branch. image[i] needs no reset, because only entries of
            // nodes already placed on the current path are read.
            used[t] = false;
        }
    };
    extend(0);
    return found;
}

// The C++ standard fixes the output of mt19937 but not the algorithms of its distributions, so
// taking remainders gives the same graphs for a seed with every standard library.
SmallGraph random_small_graph(std::mt19937& random, int max_nodes, int max_edges) {
    SmallGraph g;
    int n = 1 + static_cast<int>(random() % max_nodes);
    for (int i = 0; i < n; ++i) g.labels.push_back(static_cast<int>(random() % 3));
    int m = static_cast<int>(random() % (max_edges + 1));
    // m is only an upper limit: pairs with equal ends are skipped and repeated pairs merge in the
    // set.
    for (int e = 0; e < m && n > 1; ++e) {
        int a = static_cast<int>(random() % n), b = static_cast<int>(random() % n);
        if (a == b) continue;
        g.edges.insert({a, b});
        g.edges.insert({b, a});
    }
    return g;
}

std::string as_text(const SmallGraph& g, const std::string& name) {
    const char* names[] = {"C", "N", "O"};
    std::string text = "#" + name + " " + std::to_string(g.labels.size());
    for (int label : g.labels) text += std::string(" ") + names[label];
    std::vector<std::pair<int, int>> once;
    // Edges are stored in both directions; keeping a < b writes each one once, so the count agrees
    // with the pairs.
    for (auto [a, b] : g.edges)
        if (a < b) once.push_back({a, b});
    text += " " + std::to_string(once.size());
    for (auto [a, b] : once) text += " " + std::to_string(a) + " " + std::to_string(b);
    return text + "\n";
}

TEST_F(QueryCommand, AgreesWithBruteForceOnRandomDatabases) {
    std::mt19937 random(777);
    for (int round = 0; round < 30; ++round) {
        std::vector<SmallGraph> database;
        std::string db_text;
        for (int g = 0; g < 15; ++g) {
            database.push_back(random_small_graph(random, 7, 9));
            db_text += as_text(database.back(), "g" + std::to_string(g));
        }
        build(db_text);
        for (int k = 0; k < 5; ++k) {
            SmallGraph q = random_small_graph(random, 4, 4);
            query(as_text(q, "q"));
            std::map<int, long> expected, got;
            // Graphs without a match have no line in the file, so zero counts must stay out of
            // `expected` or the maps would differ.
            for (int g = 0; g < 15; ++g)
                if (long n = count_matches(q, database[g])) expected[g] = n;
            std::istringstream lines(matches());
            // std::stoi stops at the tab, so lines are counted by graph number. The mappings
            // themselves are not compared.
            for (std::string line; std::getline(lines, line);) ++got[std::stoi(line)];
            ASSERT_EQ(got, expected) << "seed 777, round " << round << ", query " << as_text(q, "q") << "database\n" << db_text;
        }
    }
}

}  // namespace
