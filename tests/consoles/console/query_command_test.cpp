// omvik_console -f end to end: the timing line, the matches file and the
// messages for what cannot be answered.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

// Runs the console as a separate program inside a temporary folder and judges it from outside, by
// its timing line, standard error, exit status and `matches` file. A test first calls build, which
// writes db.txt and indexes it with -b, then query, which writes q.txt and runs -f against that
// index. Expected answers come from two sources: hand-written tables, compared in exact order, and
// a brute-force search over small random graphs, compared after sorting. Failed queries are still
// expected to exit with status 0, so the tests recognise them by the shape of the timing line and
// the message.
const std::string kProgram = OMVIK_CONSOLE;

// The seven-column line; `columns` of the five numbers are present, then `tail`.
std::string query_line(const std::string& db, const std::string& query, int columns = 5, const std::string& tail = "\n") {
    // The result is used as a regular expression, and so is `tail`: regex_match must cover the
    // whole output, so one extra line or number fails the test.
    return timing_line({db, query}, columns, tail);
}

class QueryCommand : public ::testing::Test {
protected:
    TempDir dir;

    void build(const std::string& db_text) {
        write_file(dir.file("db.txt"), db_text);
        RunResult r = run_in(dir.path(), kProgram + " -b db.txt");
        // ASSERT_EQ returns from this helper only, so the calling test runs on after a failed
        // build and may report further failures that merely follow from this one.
        ASSERT_EQ(r.err, "");
    }
    RunResult query(const std::string& query_text, const std::string& db = "db.txt") {
        write_file(dir.file("q.txt"), query_text);
        // The program runs inside the folder with relative names, which is why the expected
        // messages can quote 'db.txt' and 'q.txt' without the folder's path.
        return run_in(dir.path(), kProgram + " -f " + db + " q.txt");
    }
    std::string matches() { return read_file(dir.file("matches")); }
    // The names are fixed here: a test that passes another database name to query has to build its
    // own pattern with query_line.
    void expect_full_line(const RunResult& r) {
        EXPECT_TRUE(std::regex_match(r.out, std::regex(query_line("db.txt", "q.txt")))) << r.out;
        EXPECT_EQ(r.status, 0);
    }
};

// The graph and node numbers expected below depend on the content and order of these graphs, so a
// change here means working out those answers again.
const char* const kDatabase = kSixGraphs;

// A line of `matches` is the database graph's number, a tab, then query node:database node pairs.
// For example "0\t0:2 1:1" puts query node 0 on node 2 of graph 0 and query node 1 on its node 1.
struct Answer {
    const char* name;
    const char* database;
    const char* query;
    const char* matches;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name instead
// of the raw bytes of the struct.
void PrintTo(const Answer& value, std::ostream* out) { *out << value.name; }

const Answer kAnswers[] = {
    {"AQueryIdenticalToADatabaseGraph", kDatabase, "#q 4 C O N C 3 0 1 1 2 2 3\n", "5\t0:0 1:1 2:2 3:3\n"},
    // C-O: in g0 twice (both ends C), g2 once, g4 twice, g5 once.
    {"EveryWayAQueryMatches", kDatabase, "#q 2 C O 1 0 1\n",
     "0\t0:0 1:1\n0\t0:2 1:1\n2\t0:1 1:2\n4\t0:1 1:0\n4\t0:2 1:0\n5\t0:0 1:1\n"},
    // Query nodes are numbered in ascending order of their numbers in the file.
    {"QueryNodesNumberedInFileOrder", kDatabase, "#q 2 O C 1 1 0\n",
     "0\t0:1 1:0\n0\t0:1 1:2\n2\t0:2 1:1\n4\t0:0 1:1\n4\t0:0 1:2\n5\t0:1 1:0\n"},
    {"ALabelTheDatabaseLacksLeavesNoMatch", kDatabase, "#q 2 C Xe 1 0 1\n", ""},
    {"ASingleNodeMatchesEveryNodeWithItsLabel", kDatabase, "#q 1 N 0\n", "2\t0:3\n3\t0:0\n5\t0:2\n"},
    {"ASingleNodeOfALabelOnlyOneGraphHas", kDatabase, "#q 1 Na 0\n", "1\t0:0\n"},
    // The second graph's paths are counted under graph number 1: the filter
    // keeps the graphs that have entries for them (here every graph with an N).
    {"EveryQueryGraphFiltersButOnlyTheFirstIsSearched", kDatabase, "#q 1 C 0\n#r 1 N 0\n",
     "2\t0:0\n2\t0:1\n5\t0:0\n5\t0:3\n"},
    {"EdgelessGraphs", "#a 1 Na 0 #b 2 C O 1 0 1 #c 1 Na 0\n", "#q 1 Na 0\n", "0\t0:0\n2\t0:0\n"},
};

// Joins the fixture's folder and helpers with a parameter, so each table row runs as a test of its
// own with a fresh fixture object.
class QueryAnswer : public QueryCommand, public ::testing::WithParamInterface<Answer> {};

TEST_P(QueryAnswer, WritesEveryMatchInSearchOrder) {
    const Answer& answer = GetParam();
    build(answer.database);
    // An earlier matches file is always replaced.
    write_file(dir.file("matches"), "old content\n");
    RunResult r = query(answer.query);
    expect_full_line(r);
    EXPECT_EQ(r.err, "");
    // The text is compared unsorted, so a change in the order in which the search finds matches
    // fails here even when the set of matches is the same.
    EXPECT_EQ(matches(), answer.matches);
}

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, QueryAnswer, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<Answer>& test) { return std::string(test.param.name); });

TEST_F(QueryCommand, SkipsCandidatesBeyondTheLastGraph) {
    build(kDatabase);
    // The database loses its last graphs after the build.
    write_file(dir.file("db.txt"), "#g0 3 C O C 2 0 1 1 2\n#g1 1 Na 0\n#g2 4 C C O N 3 0 1 1 2 2 3\n");
    // File times are coarse: make the change visibly later than the build.
    std::filesystem::last_write_time(dir.file("db.txt"),
                                     std::filesystem::last_write_time(dir.file("db.txt.index")) + std::chrono::seconds(2));
    // The index still describes six graphs while the file now has three. Graphs 0, 2, 4 and 5 held
    // a C-O edge at build time; 4 and 5 no longer exist, so only the matches in 0 and 2 remain.
    RunResult r = query("#q 2 C O 1 0 1\n");
    expect_full_line(r);
    EXPECT_EQ(matches(), "0\t0:0 1:1\n0\t0:2 1:1\n2\t0:1 1:2\n");
    EXPECT_EQ(r.err,
              "Warning: index 'db.txt.index' is older than its database 'db.txt'; rebuild it with -b if the database "
              "has changed\n");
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
        // Building again in each round restores the database and index that the previous round may
        // have removed, so exactly one input is missing at a time.
        build(kDatabase);
        write_file(dir.file("q.txt"), "#q 1 N 0\n");
        write_file(dir.file("matches"), "old\n");
        std::filesystem::remove(dir.file(c.remove));
        RunResult r = run_in(dir.path(), kProgram + " -f db.txt q.txt");
        // A missing input still gives all five numbers and no failure text; only standard error
        // and the emptied matches file show that nothing could be answered.
        expect_full_line(r);
        EXPECT_EQ(r.err, c.error);
        EXPECT_EQ(matches(), "") << c.remove;
    }
}

TEST_F(QueryCommand, RefusesToAnswerFromADamagedIndex) {
    build(kDatabase);
    std::string index = read_file(dir.file("db.txt.index"));
    // The original bytes stay intact in front, so the tree itself can still be read and only the
    // check for left-over bytes can reject the index.
    write_file(dir.file("db.txt.index"), index + "trailing");
    write_file(dir.file("matches"), "old\n");
    RunResult r = query("#q 1 N 0\n");
    // One number only: the query stops at the index, unlike a query too large to search, which
    // gets as far as three numbers.
    EXPECT_TRUE(std::regex_match(r.out, std::regex(query_line("db.txt", "q.txt", 1, "\t" + kQueryFailure)))) << r.out;
    EXPECT_EQ(r.err, "Error reading index 'db.txt.index': damaged, bytes are left over after its tree; rebuild it with -b\n");
    // The old content must be gone, or it could be taken for the answer to this query.
    EXPECT_EQ(matches(), "");
    EXPECT_EQ(r.status, 0);
}

// A graph of 65536 isolated nodes: one more than the matching library holds.
std::string too_many_nodes(const std::string& name) { return graph_text(name, std::vector<std::string>(65536, "C")); }

TEST_F(QueryCommand, RefusesAQueryTooLargeToSearch) {
    build(kDatabase);
    write_file(dir.file("matches"), "old\n");
    RunResult r = query(too_many_nodes("q"));
    EXPECT_TRUE(std::regex_match(r.out, std::regex(query_line("db.txt", "q.txt", 3, "\t" + kQueryFailure)))) << r.out;
    EXPECT_EQ(r.err, "Error in query 'q.txt': its first graph cannot be searched, it has 65536 nodes, more than the 65535 the matching library holds\n");
    EXPECT_EQ(matches(), "");
}

TEST_F(QueryCommand, SkipsACandidateTooLargeToSearch) {
    // The oversized graph comes first, so the match lines for graph 1 prove that the search goes
    // on after skipping graph 0 and that the numbering does not shift.
    build(too_many_nodes("big") + "#small 2 C C 1 0 1\n");
    RunResult r = query("#q 1 C 0\n");
    expect_full_line(r);
    EXPECT_EQ(r.err, "Skipping database graph 0: it has 65536 nodes, more than the 65535 the matching library holds\n");
    EXPECT_EQ(matches(), "1\t0:0\n1\t0:1\n");
}

// Brute force: every injective label-preserving map of the query's nodes
// that sends every query edge onto a database edge, as a line of `matches`.
struct SmallGraph {
    std::vector<int> labels;
    // Holding both directions lets a lookup work whichever end is asked for first.
    std::set<std::pair<int, int>> edges;  // both directions
};

// Places query nodes in the order 0, 1, 2 and so on, trying each database node for each, and
// appends one line per complete placement. A query without nodes would give one line with no
// pairs.
void add_brute_force_matches(const SmallGraph& q, const SmallGraph& g, int graph, std::vector<std::string>& lines) {
    // Only entries below the current depth are valid. Entries from abandoned branches are not
    // reset, because they are overwritten before they are read again.
    std::vector<int> image(q.labels.size(), -1);
    std::vector<bool> used(g.labels.size(), false);
    std::function<void(std::size_t)> extend = [&](std::size_t i) {
        if (i == q.labels.size()) {
            std::string line = std::to_string(graph) + "\t";
            for (std::size_t p = 0; p < image.size(); ++p)
                line += (p ? " " : "") + std::to_string(p) + ":" + std::to_string(image[p]);
            lines.push_back(line);
            return;
        }
        for (std::size_t t = 0; t < g.labels.size(); ++t) {
            if (used[t] || g.labels[t] != q.labels[i]) continue;
            bool edges_ok = true;
            // Checks edges to already placed nodes only; an edge to a later node is checked when
            // that node is placed, so each query edge is tested once. Extra database edges between
            // the images are allowed.
            for (std::size_t j = 0; j < i && edges_ok; ++j)
                if (q.edges.count({static_cast<int>(i), static_cast<int>(j)}) && !g.edges.count({static_cast<int>(t), image[j]}))
                    edges_ok = false;
            if (!edges_ok) continue;
            used[t] = true;
            image[i] = static_cast<int>(t);
            extend(i + 1);
            // Frees the node for the next branch; without this, later placements could not use it
            // and matches would be lost.
            used[t] = false;
        }
    };
    extend(0);
}

// Takes the generator by reference so that successive graphs differ. The plain remainder is used
// on raw mt19937 output, whose sequence the C++ standard fixes, so a seed gives the same graphs
// with any standard library.
SmallGraph random_small_graph(std::mt19937& random, int max_nodes, int max_edges) {
    // A number in [0, bound) for a positive bound.
    auto below = [&random](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
    SmallGraph g;
    int n = 1 + below(max_nodes);
    for (int i = 0; i < n; ++i) g.labels.push_back(below(3));
    int m = below(max_edges + 1);
    // max_edges bounds the attempts, not the result: equal ends are skipped and repeated pairs
    // merge in the set. With one node no edge is possible, so the loop is not entered.
    for (int e = 0; e < m && n > 1; ++e) {
        int a = below(n), b = below(n);
        if (a == b) continue;
        g.edges.insert({a, b});
        g.edges.insert({b, a});
    }
    return g;
}

std::string as_text(const SmallGraph& g, const std::string& name) {
    const char* names[] = {"C", "N", "O"};
    std::vector<std::string> labels;
    for (int label : g.labels) labels.push_back(names[label]);
    std::vector<std::pair<int, int>> once;
    for (auto [a, b] : g.edges)
        if (a < b) once.push_back({a, b});
    return graph_text(name, labels, once);
}

std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Sorted as text, so graph 10 comes before graph 2. That is harmless because the expected
    // lines are sorted in the same way, and repeated lines are kept, so a match written twice
    // still shows.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Covers 30 databases of 15 graphs with 5 queries each, 150 queries in all. Queries may be
// disconnected or have no edges, since edges are drawn at random.
TEST_F(QueryCommand, AgreesWithBruteForceOnRandomDatabases) {
    const unsigned seed = 777;
    std::mt19937 random(seed);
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
            std::vector<std::string> expected;
            for (int g = 0; g < 15; ++g) add_brute_force_matches(q, database[static_cast<std::size_t>(g)], g, expected);
            std::sort(expected.begin(), expected.end());
            // Stops at the first difference and prints the seed, the query and the database,
            // enough to repeat the case by hand.
            ASSERT_EQ(sorted_lines(matches()), expected)
                << "seed " << seed << ", round " << round << ", query " << as_text(q, "q") << "database\n" << db_text;
        }
    }
}

}  // namespace
