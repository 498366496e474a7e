// omvik end to end: its records against omvik_console's matches file, its
// output modes and caps, its messages and exit statuses, the progress line on
// a terminal, and a reader of its output that goes away.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_omvik.h"
#include "tests/support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// OMVIK and OMVIK_CONSOLE must be defined by the build as string literals. Both values are pasted
// into shell command lines without quoting, so neither path may hold a space or another character
// the shell treats specially.
const std::string kOmvik = OMVIK;
const std::string kConsole = OMVIK_CONSOLE;

// Read-only data beside the project; the tests that read it skip without it.
const fs::path kSharedData = OMVIK_SHARED_DATA;

// The sanitizers slow every process down some thirtyfold: their builds
// answer every third query file of the shared data.
#ifdef OMVIK_SANITIZED
constexpr std::size_t kQueryStride = 3;
#else
constexpr std::size_t kQueryStride = 1;
#endif

// ---------------------------------------------------------------------------
// Helpers

std::string quoted(const std::string& text) {
    // Inside single quotes the shell takes each character as it stands, but a single quote can't
    // be escaped there. Such a quote therefore closes the string, adds an escaped quote and opens
    // the string again: it's becomes 'it'\''s'. Empty text gives '', which still counts as an
    // argument.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// `command -v` is part of the shell and exits with 0 only when the name resolves, so the program
// itself is not run. Tests use the answer to skip, not fail, on machines without python3 or
// script.
bool have_program(const char* name) {
    TempDir dir;
    return run_in(dir.path(), std::string("command -v ") + name).status == 0;
}

// Lines without their '\n'; the text must end with one unless empty.
std::vector<std::string> lines_of(const std::string& text) {
    // getline drops the '\n' and doesn't tell whether the last line had one, so the text's own
    // last byte is checked after the loop. An expectation is used because a fatal assertion can't
    // return from a function that yields a value. The message shows at most the last 80 bytes;
    // std::min keeps the start offset from wrapping on shorter text.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_TRUE(text.empty() || text.back() == '\n')
        << "the last line has no newline: " << text.substr(text.size() - std::min<std::size_t>(text.size(), 80));
    return lines;
}

// This is the inverse of lines_of for text that ends in a newline. An empty list gives empty text,
// so a mode that should print nothing is compared with an empty output.
std::string text_of(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Empty fields are kept, which matters for graphs without a name: "0\t\t1" gives "0", "" and "1".
// A line without a tab gives one field, and a trailing tab gives an empty last one.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

// Without a tab, find returns npos and adding 1 wraps to 0, so the whole line comes back
// unchanged.
std::string after_first_field(const std::string& line) { return line.substr(line.find('\t') + 1); }

// regex_match must consume the whole text, so extra output before or after the expected message
// fails the test. In this default grammar a '.' does not match a newline, so ".*" stays within one
// line; a pattern that may span lines has to use kAnything.
bool matches_pattern(const std::string& text, const std::string& pattern) {
    return std::regex_match(text, std::regex(pattern));
}

// A comma goes in front of a digit when the digits left, counting that one, are a multiple of
// three. For 1200, at i = 1 there are 4 - 1 = 3 left, which gives "1,200". The test i > 0 keeps
// 100 from becoming ",100".
std::string thousands(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Only exactly 1 takes the singular, so an empty database is expected to report "0 graphs".
std::string counted(uint64_t n, const std::string& singular, const std::string& plural) {
    return thousands(n) + " " + (n == 1 ? singular : plural);
}

// The graphs of a well-formed graph text (numbers as whole tokens).
struct TextGraph {
    // The labels cover only the declared nodes, while the edges are kept as written. An edge may
    // therefore name a node beyond the end of `labels`, and repeated edges and self-loops stay in
    // the list.
    std::string name;
    std::vector<std::string> labels;
    std::vector<std::pair<int, int>> edges;
    bool has_self_loop() const {
        return std::any_of(edges.begin(), edges.end(), [](auto e) { return e.first == e.second; });
    }
};

// This reader works on whitespace-separated tokens: header, node count, labels, edge count, then
// two numbers per edge. The header's first character is dropped without being looked at, and
// nothing is reported about malformed text. It is therefore used only on the query texts of the
// tests, not on the deliberately broken databases.
std::vector<TextGraph> graphs_of(const std::string& text) {
    std::vector<TextGraph> graphs;
    std::istringstream in(text);
    for (std::string header; in >> header;) {
        TextGraph graph;
        graph.name = header.substr(1);
        int n = 0, m = 0;
        if (!(in >> n) || n < 0) break;
        graph.labels.resize(static_cast<std::size_t>(n));
        for (std::string& label : graph.labels) in >> label;
        in >> m;
        // A negative or zero edge count runs this loop no times, so such a graph ends up without
        // edges.
        for (int e = 0; e < m; ++e) {
            int a = 0, b = 0;
            in >> a >> b;
            graph.edges.push_back({a, b});
        }
        graphs.push_back(graph);
    }
    return graphs;
}

// The label and path counts of an index in the console's layout: the
// dictionary, the reserved word, then the path tree's records in pre-order.
struct IndexFigures {
    // `paths` leaves out the root of the path tree, which is a record in the file but not a path.
    uint64_t labels = 0;
    uint64_t paths = 0;
};

// The walk goes through the whole index with one cursor, `at`, and at the end requires it to stand
// exactly on the last byte's successor. The counts are thus taken from the bytes themselves and
// can be held against the figures omvik prints.
IndexFigures figures_of(const std::string& index) {
    std::size_t at = 0;
    bool whole = true;
    // Numbers are 8 bytes, least significant byte first: 01 02 followed by six zero bytes is 1 + 2
    // * 256 = 513. A read past the end clears `whole` and returns 0, which lets the loops below
    // stop and leaves the failure to the final expectation.
    auto u64 = [&]() -> uint64_t {
        if (at + 8 > index.size()) {
            whole = false;
            return 0;
        }
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value |= static_cast<uint64_t>(static_cast<unsigned char>(index[at + static_cast<std::size_t>(i)])) << (8 * i);
        at += 8;
        return value;
    };
    IndexFigures figures;
    figures.labels = u64();
    // A dictionary entry is the label's text up to a newline and then 4 more bytes. Searching for
    // the newline is what finds the end of the text, since no length is stored in front of it.
    for (uint64_t l = 0; l < figures.labels && whole; ++l) at = index.find('\n', at) + 1 + 4;
    // The reserved word is read only to move the cursor past it.
    u64();
    // A record is 4 bytes, a child count, an entry count and 12 bytes per entry, so one with k
    // entries takes 20 + 12k bytes. Its children's records follow directly, which is why plain
    // recursion visits them in file order. The lambda is held in a std::function so that it can
    // call itself by name. The result counts the record and its descendants.
    std::function<uint64_t()> records = [&]() -> uint64_t {
        at += 4;
        uint64_t children = u64();
        // u64() itself moves `at` by 8. Since C++17 the right side of a compound assignment is
        // evaluated before the left side is read, so the 12 bytes per entry are added to the
        // position after the count. Under an earlier language rule this line would have to be
        // split.
        at += 12 * u64();
        uint64_t nodes = 1;
        for (uint64_t c = 0; c < children && whole; ++c) nodes += records();
        return nodes;
    };
    // The root record is taken off again. An index holding only the root therefore gives 0 paths.
    figures.paths = records() - 1;
    EXPECT_TRUE(whole && at == index.size()) << "not an index of the console's layout";
    return figures;
}

// The build's summary for an index of `graphs` graphs in `index_file`, as a
// whole-line pattern.
std::string summary_pattern(uint64_t graphs, const std::string& index_file) {
    // The index is read from disk when the pattern is made, so the build being checked must have
    // finished before this call. Label count, path count and size come from those bytes; only the
    // graph count has to be supplied by the caller.
    std::string index = read_file(index_file);
    IndexFigures figures = figures_of(index);
    // Megabytes are decimal with one digit after the point: an index of 1,250,000 bytes is shown
    // as 1.2 or 1.3 by the usual rounding of snprintf, and a tiny one as "0.0 MB". Using the same
    // format as the expected output avoids a second rounding rule.
    char megabytes[32];
    std::snprintf(megabytes, sizeof megabytes, "%.1f MB", static_cast<double>(index.size()) / 1e6);
    // The counted figures go through escaped() so that the points in them stand for themselves.
    // The elapsed time can't be predicted and stays a pattern with two decimals.
    return escaped(counted(graphs, "graph", "graphs") + ", " + counted(figures.labels, "label", "labels") + ", " +
                   counted(figures.paths, "path", "paths") + ", " + megabytes + " index, ") +
           R"(\d+\.\d\d s)" + "\n";
}

// The console's index of `db_text`, built in a folder of its own.
std::string console_index(const std::string& db_text) {
    // A separate folder keeps the console from writing over an index the calling test is about to
    // inspect. The console's exit status isn't checked here; the bytes it left are the reference,
    // also for databases that break off in the middle.
    TempDir dir;
    write_file(dir.file("db.txt"), db_text);
    run_in(dir.path(), kConsole + " -b db.txt");
    return read_file(dir.file("db.txt.index"));
}

// The console's matches for the first graph of `query_file` (a path from the folder).
std::string console_matches(const TempDir& dir, const std::string& db, const std::string& query_file) {
    // The console leaves its answer in a file named "matches" in the working folder. Removing the
    // earlier one first means that a run which writes nothing can't pass off the previous query's
    // answer as its own.
    fs::remove(dir.file("matches"));
    RunResult r = run_in(dir.path(), kConsole + " -f " + quoted(db) + " " + quoted(query_file));
    EXPECT_EQ(r.err, "") << query_file;
    return read_file(dir.file("matches"));
}

// With the same label on all nodes, labels rule nothing out and only the edges restrict a match.
// This makes the number of mappings easy to work out for cliques and paths.
std::string same_label_graph(const std::string& name, int nodes, const std::vector<std::pair<int, int>>& edges) {
    return graph_text(name, std::vector<std::string>(static_cast<std::size_t>(nodes), "A"), edges);
}

// Each unordered pair is listed once with the smaller node first, so n nodes give n(n - 1) / 2
// edges: 4 nodes give 6.
std::vector<std::pair<int, int>> clique_edges(int n) {
    std::vector<std::pair<int, int>> edges;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) edges.push_back({a, b});
    return edges;
}

// n nodes give n - 1 edges. Writing the condition as a + 1 < n makes both 0 and 1 node yield an
// empty list.
std::vector<std::pair<int, int>> path_edges(int n) {
    std::vector<std::pair<int, int>> edges;
    for (int a = 0; a + 1 < n; ++a) edges.push_back({a, a + 1});
    return edges;
}

// One more node than the matching library holds.
std::string too_many_nodes(const std::string& name) { return same_label_graph(name, 65536, {}); }

const char* const kDatabase = kSixGraphs;

// The text reads as: name q, 2 nodes labelled C and O, 1 edge from 0 to 1. In the matches below,
// the second line "0\t0\t0:2 1:1" says that query 0 is found in graph 0 with its node 0 on node 2
// and its node 1 on node 1. Graphs 1 and 3 are absent because they hold no match.
const char* kCarbonOxygen = "#q 2 C O 1 0 1\n";
// kCarbonOxygen in kDatabase.
const char* kCarbonOxygenMatches =
    "0\t0\t0:0 1:1\n0\t0\t0:2 1:1\n0\t2\t0:1 1:2\n0\t4\t0:1 1:0\n0\t4\t0:2 1:0\n0\t5\t0:0 1:1\n";

// ---------------------------------------------------------------------------
// Against omvik_console

// Builds `db` (in `dir`) with both programs, then answers every single-graph
// loop-free file of `query_files` with both: the same index bytes, and
// omvik's records without their Q column are the console's matches.
void expect_console_agreement(const TempDir& dir, const std::string& db, const std::vector<std::string>& query_files) {
    // Both programs write to the same index path, so the console's bytes must be read before omvik
    // builds over them. The console later answers its queries from the index omvik wrote, which
    // the assertion has by then shown to be identical.
    run_in(dir.path(), kConsole + " -b " + quoted(db));
    const std::string index = read_file(dir.file(db + ".index"));
    RunResult built = omvik_in(dir, "build -q " + quoted(db));
    ASSERT_EQ(built.status, 0) << built.err;
    ASSERT_EQ(read_file(dir.file(db + ".index")), index) << db;

    std::vector<std::string> answered;
    for (const std::string& file : query_files) {
        // The console is asked only for the first graph of a file, and self-loops have a rule of
        // their own that the SelfLoops test covers. Files that fall under either case are left out
        // of this comparison.
        std::vector<TextGraph> graphs = graphs_of(read_file(file));
        if (graphs.size() == 1 && !graphs[0].has_self_loop()) answered.push_back(file);
    }
    // Without this check a folder whose files were all filtered out would let the test pass with
    // nothing compared.
    ASSERT_FALSE(answered.empty());
    std::string args = "query -q " + quoted(db);
    for (const std::string& file : answered) args += " " + quoted(file);
    RunResult r = omvik_in(dir, args);
    // Status 1 is accepted because it only says that none of the queries matched, which is a valid
    // answer to compare. Anything higher means a failure or an incomplete answer.
    ASSERT_LE(r.status, 1) << r.err;
    // Each answered file holds one graph, so the Q column of a record equals the file's position
    // in `answered`. Collecting by Q also catches records filed under the wrong query.
    std::map<std::size_t, std::string> by_query;
    for (const std::string& line : lines_of(r.out))
        by_query[std::stoul(fields_of(line)[0])] += after_first_field(line) + "\n";
    // Looking up a query without records creates an empty string, which is then compared with the
    // console's empty matches file. Queries without a match are therefore checked too.
    for (std::size_t q = 0; q < answered.size(); ++q)
        EXPECT_EQ(by_query[q], console_matches(dir, db, answered[q])) << answered[q];
}

// Directory order is unspecified, so the files are sorted before any are dropped; otherwise a
// stride above 1 would pick a different subset on each machine. With stride 3, seven files keep
// those at positions 0, 3 and 6.
std::vector<std::string> every_nth(std::vector<std::string> files, std::size_t stride) {
    std::sort(files.begin(), files.end());
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < files.size(); i += stride) kept.push_back(files[i]);
    return kept;
}

std::vector<std::string> query_files_in(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".txt") files.push_back(entry.path().string());
    return every_nth(files, kQueryStride);
}

TEST(AgreesWithTheConsole, OnSmallDatabases) {
    const char* databases[] = {
        kDatabase,
        // Numbers read as atoi reads them: "+2" is 2, "1x" is 1.
        "#a 3 C O C +2 0 1 1x 2\n#b 2 C C 1 0 1\n",
        // An edge naming node 5 creates a node without a label.
        "#a 2 C O 2 0 1 1 5\n#b 3 C O O 2 0 1 0 2\n",
        // No edges, a negative edge count, an edge given in both directions.
        "#a 1 C 0\n#b 2 C O -1\n#c 3 C O C 4 0 1 1 0 1 2 2 1\n",
        "",
    };
    // Among these are a single node, a label ("Xe") found in none of the databases written out
    // above, the same edge given with its ends swapped, and one edge listed in both directions.
    // All have one graph and no self-loop, so expect_console_agreement leaves none of them out.
    const char* queries[] = {
        kCarbonOxygen,          "#q 1 C 0\n",        "#q 3 C O C 2 0 1 1 2\n",
        "#q 2 O C 1 1 0\n",     "#q 2 C Xe 1 0 1\n", "#q 3 C O O 2 0 1 0 2\n",
        "#q 2 C O 2 0 1 1 0\n",
    };
    for (const char* db : databases) {
        SCOPED_TRACE(db);
        TempDir dir;
        write_file(dir.file("db.txt"), db);
        std::vector<std::string> files;
        for (const char* query : queries) {
            // The name uses the list's size before the push, so the files are q0.txt, q1.txt and
            // so on, and their numbers agree with the Q column omvik prints.
            files.push_back(dir.file("q" + std::to_string(files.size()) + ".txt"));
            write_file(files.back(), query);
        }
        expect_console_agreement(dir, "db.txt", files);
    }
}

TEST(AgreesWithTheConsole, OnTheSharedMolecules) {
    const fs::path db = kSharedData / "molecules_small_db.txt";
    if (!fs::exists(db)) GTEST_SKIP() << db << " is not there";
    TempDir dir;
    // Building writes an index beside the database, and the shared folder is read-only, so the
    // work is done on a copy.
    fs::copy_file(db, dir.file("db.txt"));
    expect_console_agreement(dir, "db.txt", query_files_in(kSharedData / "queries" / "molecules_small"));
}

// The first `count` graphs of a graph text.
std::string first_graphs(const std::string& text, std::size_t count) {
    // The cut falls just before header number `count`, counting from 0. With count = 1 the first
    // header raises `seen` to 1, and the second finds it equal and returns the text in front of
    // it. A '#' inside a name such as "##x" is not at the start of a token and is not counted.
    // Text with no more than `count` graphs comes back whole.
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        bool token_start = at == 0 || std::isspace(static_cast<unsigned char>(text[at - 1]));
        if (token_start && text[at] == '#' && seen++ == count) return text.substr(0, at);
    }
    return text;
}

TEST(AgreesWithTheConsole, OnAPrefixOfTheSharedSyntheticDatabase) {
    const fs::path db = kSharedData / "synth_10k_db.txt";
    if (!fs::exists(db)) GTEST_SKIP() << db << " is not there";
    TempDir dir;
    // A tenth of it keeps the index small; the queries grown in the rest
    // mostly match nothing there, which is an answer too.
    write_file(dir.file("db.txt"), first_graphs(read_file(db.string()), 1000));
    expect_console_agreement(dir, "db.txt", query_files_in(kSharedData / "queries" / "synth_10k"));
}

// Random graphs of few labels and many edges, so that small queries match
// often and in several ways; graph g is named "g<g>". With `loops`, some
// nodes carry a self-loop, listed in `looped` as (graph, node).
struct RandomDatabase {
    // `looped` records what the generator put in, so that the expected answer to a loop query
    // doesn't depend on either program's reading of loops.
    std::string text;
    std::set<std::pair<int, int>> looped;
};

// The C++ standard fixes the output sequence of mt19937 for a given seed but not the results of
// its distributions. Taking a remainder of the raw numbers thus gives the same database with every
// standard library. The tests rely on this when they make the same database twice from one seed.
RandomDatabase random_database(unsigned seed, int graphs, bool loops) {
    std::mt19937 random(seed);
    auto below = [&random](unsigned bound) { return static_cast<int>(random() % bound); };
    // "C" is listed twice, so about half the nodes carry it and the queries made mostly of C find
    // many matches.
    const char* labels[] = {"C", "C", "N", "O"};
    RandomDatabase db;
    for (int g = 0; g < graphs; ++g) {
        // below(7) yields 0 to 6, so a graph has between 3 and 9 nodes.
        int n = 3 + below(7);
        std::vector<std::string> node_labels;
        for (int i = 0; i < n; ++i) node_labels.push_back(labels[below(4)]);
        std::vector<std::pair<int, int>> edges;
        for (int a = 0; a < n; ++a) {
            // With `loops` false the && stops before a number is drawn. The same seed therefore
            // gives different graphs with and without loops, not the same graphs with loops added.
            if (loops && below(3) == 0) {
                edges.push_back({a, a});
                db.looped.insert({g, a});
            }
            for (int b = a + 1; b < n; ++b)
                if (below(100) < 40) edges.push_back({a, b});
        }
        db.text += graph_text("g" + std::to_string(g), node_labels, edges);
    }
    return db;
}

// The expected records are made from the console's: its matches are filtered so that a query node
// with a loop is kept only on a database node with a loop. Whatever else the console decides,
// including the order of the records, must be reproduced exactly.
TEST(SelfLoops, AQueryLoopMustLandOnADatabaseLoop) {
    const unsigned seed = 4242;
    RandomDatabase db = random_database(seed, 40, true);
    const char* queries[] = {
        "#q 1 C 1 0 0\n",
        "#q 2 C C 2 0 0 0 1\n",
        "#q 2 C C 3 0 0 1 1 0 1\n",
        "#q 3 C O C 3 0 1 1 2 1 1\n",
        // The same loop twice is one loop.
        "#q 2 C N 3 0 1 1 1 1 1\n",
        // Without a loop the console's answer stands, loops of the database or not.
        "#q 3 C C N 2 0 1 1 2\n",
    };
    TempDir dir;
    write_file(dir.file("db.txt"), db.text);
    run_in(dir.path(), kConsole + " -b db.txt");
    // omvik builds over the console's index, since the runs below need the index and the sidecar
    // to belong together.
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    std::string args = "query db.txt";
    std::string expected;
    for (std::size_t q = 0; q < std::size(queries); ++q) {
        const std::string file = "q" + std::to_string(q) + ".txt";
        write_file(dir.file(file), queries[q]);
        args += " " + file;
        // A set makes a loop that is given twice count once. For a query without loops it stays
        // empty, so none of the console's matches are dropped below.
        std::set<int> looped_query_nodes;
        const std::vector<TextGraph> query_graphs = graphs_of(queries[q]);
        for (auto [a, b] : query_graphs[0].edges)
            if (a == b) looped_query_nodes.insert(a);
        for (const std::string& line : lines_of(console_matches(dir, "db.txt", file))) {
            std::vector<std::string> fields = fields_of(line);
            const int graph = std::stoi(fields[0]);
            std::istringstream pairs(fields[1]);
            bool kept = true;
            for (std::string pair; pairs >> pair;) {
                // A pair "0:2" splits at the colon into query node 0 and database node 2. One
                // looped query node on a node missing from `looped` is enough to reject the whole
                // mapping.
                int query_node = std::stoi(pair.substr(0, pair.find(':')));
                int target = std::stoi(pair.substr(pair.find(':') + 1));
                if (looped_query_nodes.count(query_node) && !db.looped.count({graph, target})) kept = false;
            }
            if (kept) expected += std::to_string(q) + "\t" + line + "\n";
        }
    }
    RunResult r = omvik_in(dir, args);
    // The seed and the complete database go into the failure message, so that a mismatch can be
    // reproduced without rerunning the generator.
    EXPECT_EQ(r.out, expected) << "seed " << seed << "\ndatabase\n" << db.text;
    EXPECT_EQ(r.err, "");
}

// ---------------------------------------------------------------------------
// Output modes and caps, derived from the full list of matches

// Two query files, six queries named q0..q5: an edge, a path, a single
// node, a triangle (six mappings per node set), one without a match, a star.
const char* kFirstQueries = "#q0 2 C C 1 0 1\n#q1 3 C N C 2 0 1 1 2\n";
const char* kSecondQueries = "#q2 1 O 0\n#q3 3 C C C 3 0 1 1 2 2 0\n#q4 2 C Xe 1 0 1\n#q5 4 C C C O 3 0 1 0 2 0 3\n";
// This must equal the number of graphs in the two query texts together. totals() sizes its vector
// by it and uses the Q column as an index, so a query added to the texts without raising this
// would write past the end.
constexpr int kQueries = 6;

// "Q\tG" of a match line.
std::string graph_key(const std::string& line) { return line.substr(0, line.find('\t', line.find('\t') + 1)); }

using Lines = std::vector<std::string>;

// Only the last key kept is compared, which relies on the records of one graph standing together.
// The six lines of kCarbonOxygenMatches would give four keys: graphs 0, 2, 4 and 5 of query 0.
Lines graphs_with_a_match(const Lines& matches) {
    Lines out;
    for (const std::string& line : matches)
        if (out.empty() || out.back() != graph_key(line)) out.push_back(graph_key(line));
    return out;
}

// Runs of lines with the same key are counted and written when the key changes; the last run is
// written after the loop. The test n > 0 keeps an empty first key from being written and makes an
// empty list give an empty result. kCarbonOxygenMatches would give the counts 2, 1, 2 and 1.
Lines counts(const Lines& matches) {
    Lines out;
    std::string key;
    int n = 0;
    for (const std::string& line : matches) {
        if (graph_key(line) != key && n > 0) {
            out.push_back(key + "\t" + std::to_string(n));
            n = 0;
        }
        key = graph_key(line);
        ++n;
    }
    if (n > 0) out.push_back(key + "\t" + std::to_string(n));
    return out;
}

// A query without a match still gets a line with 0, unlike in counts(). Here q4 asks for the label
// "Xe", which the random databases don't contain, so "4\t0" is always among the expected lines.
// stoi stops at the first tab and so reads just the Q column.
Lines totals(const Lines& matches) {
    std::vector<int> total(kQueries, 0);
    for (const std::string& line : matches) ++total[static_cast<std::size_t>(std::stoi(line))];
    Lines out;
    for (int q = 0; q < kQueries; ++q)
        out.push_back(std::to_string(q) + "\t" + std::to_string(total[static_cast<std::size_t>(q)]));
    return out;
}

// The cap is counted separately for each pair of query and graph, and the first matches in the
// original order are the ones kept. With cap 2, a graph with six matches keeps its first two, and
// a graph with one keeps it.
Lines first_per_graph(const Lines& matches, int cap) {
    Lines out;
    std::map<std::string, int> seen;
    for (const std::string& line : matches)
        if (++seen[graph_key(line)] <= cap) out.push_back(line);
    return out;
}

// Two mappings are the same here when they use the same database nodes in the same graph for the
// same query, whichever query node sits on which. "0:0 1:2" and "0:2 1:0" both reduce to {0, 2},
// and only the earlier is kept. A triangle's six mappings become one record.
Lines first_per_node_set(const Lines& matches) {
    Lines out;
    std::set<std::pair<std::string, std::multiset<std::string>>> seen;
    for (const std::string& line : matches) {
        std::multiset<std::string> targets;
        std::istringstream pairs(fields_of(line)[2]);
        for (std::string pair; pairs >> pair;) targets.insert(pair.substr(pair.find(':') + 1));
        if (seen.insert({graph_key(line), targets}).second) out.push_back(line);
    }
    return out;
}

Lines first(const Lines& lines, std::size_t n) {
    return Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(n, lines.size())));
}

// `expected` turns the full list of matches into the lines that `options` should leave, so no
// separate reference data is stored. `name` becomes part of the test's name and may therefore hold
// only characters gtest accepts there.
struct Mode {
    const char* name;
    const char* options;
    std::function<Lines(const Lines&)> expected;

    // The threads its options ask for: their -j, else 1 (too few to be capped).
    unsigned threads() const {
        // strtoul stops at the first character that isn't a digit, so "-j 7 --limit 50" gives 7.
        // The option must be written with a space after -j to be found here.
        const char* jobs = std::strstr(options, "-j ");
        return jobs ? static_cast<unsigned>(std::strtoul(jobs + 3, nullptr, 10)) : 1;
    }
};

// gtest finds this overload by argument lookup and shows the options of a failing row; without it
// a struct is printed as raw bytes.
void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.options; }

// Where options are combined, the nesting of the helpers states the order in which they take
// effect: node sets are made unique first, then the cap per graph applies, then counting, and the
// limit last. --limit therefore counts lines of output: with --count --total --limit 2 it keeps
// the totals of queries 0 and 1, however many matches lie behind them.
const Mode kModes[] = {
    {"Graphs", "--graphs", graphs_with_a_match},
    {"Count", "--count", counts},
    {"Total", "--count --total", totals},
    {"Unique", "--unique", first_per_node_set},
    {"MaxPerGraph", "--max-per-graph 2", [](const Lines& m) { return first_per_graph(m, 2); }},
    {"MaxPerGraphCounted", "--max-per-graph 2 --count", [](const Lines& m) { return counts(first_per_graph(m, 2)); }},
    {"MaxPerGraphTotal", "--count --total --max-per-graph 3",
     [](const Lines& m) { return totals(first_per_graph(m, 3)); }},
    {"UniqueCounted", "--unique --count", [](const Lines& m) { return counts(first_per_node_set(m)); }},
    {"UniqueCapped", "--unique --max-per-graph 1",
     [](const Lines& m) { return first_per_graph(first_per_node_set(m), 1); }},
    {"Limit", "--limit 7", [](const Lines& m) { return first(m, 7); }},
    {"LimitOfGraphs", "--limit 3 --graphs", [](const Lines& m) { return first(graphs_with_a_match(m), 3); }},
    {"LimitOfCounts", "--count --limit 5", [](const Lines& m) { return first(counts(m), 5); }},
    {"LimitOfTotals", "--count --total --limit 2", [](const Lines& m) { return first(totals(m), 2); }},
    {"LimitOfUnique", "--unique --limit 4", [](const Lines& m) { return first(first_per_node_set(m), 4); }},
    {"LimitBeyondTheMatches", "--limit 100000", [](const Lines& m) { return m; }},
    // The records and their order do not depend on the threads.
    {"OneThread", "-j 1", [](const Lines& m) { return m; }},
    {"OneThreadCounted", "-j 1 --unique --count", [](const Lines& m) { return counts(first_per_node_set(m)); }},
    {"ManyThreadsLimited", "-j 7 --limit 50", [](const Lines& m) { return first(m, 50); }},
    {"ManyThreadsTotal", "-j 7 --count --total --max-per-graph 3",
     [](const Lines& m) { return totals(first_per_graph(m, 3)); }},
};

// A JSON-lines file read back with Python's json module, each record
// printed in the TSV form of its mode; records whose keys or names are not
// as documented are printed as such, so that they show in the comparison.
const char* kJsonToTsv = R"(import json, sys
KINDS = {
    ("query", "query_name", "graph", "graph_name", "mapping"):
        lambda o: "%d\t%d\t%s" % (o["query"], o["graph"], " ".join("%d:%d" % p for p in enumerate(o["mapping"]))),
    ("query", "query_name", "graph", "graph_name"): lambda o: "%d\t%d" % (o["query"], o["graph"]),
    ("query", "query_name", "graph", "graph_name", "count"):
        lambda o: "%d\t%d\t%d" % (o["query"], o["graph"], o["count"]),
    ("query", "query_name", "count"): lambda o: "%d\t%d" % (o["query"], o["count"]),
}
with open(sys.argv[1], "rb") as records:
    for raw in records:
        o = json.loads(raw)
        kind = KINDS.get(tuple(o))
        if kind is None:
            print("unexpected keys", list(o))
        elif o["query_name"] != "q%d" % o["query"] or ("graph" in o and o["graph_name"] != "g%d" % o["graph"]):
            print("unexpected names", raw)
        else:
            print(kind(o))
)";

// The database, its index and the full list of matches are made once and shared by all modes. The
// tests only read them; the one file they write, out.jsonl, is produced anew by each JSON test
// before it is read.
class OutputModes : public ::testing::TestWithParam<Mode> {
protected:
    // full_ is set before the statuses are checked, and the checks are not fatal. If the build or
    // the query fails, the tests still have a list to look at and stop at their own size assertion
    // instead of following a null pointer.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        write_file(dir_->file("db.txt"), random_database(1234, 60, false).text);
        write_file(dir_->file("a.txt"), kFirstQueries);
        write_file(dir_->file("b.txt"), kSecondQueries);
        write_file(dir_->file("to_tsv.py"), kJsonToTsv);
        RunResult built = omvik_in(*dir_, "build -q db.txt");
        RunResult r = omvik_in(*dir_, "query db.txt a.txt b.txt");
        full_ = new Lines(lines_of(r.out));
        EXPECT_EQ(built.status, 0);
        EXPECT_EQ(r.status, 0);
    }
    static void TearDownTestSuite() {
        delete full_;
        delete dir_;
    }
    // These are static because gtest creates a new fixture object for each test, while the suite's
    // setup and teardown run once outside any object.
    static TempDir* dir_;
    static Lines* full_;
};

TempDir* OutputModes::dir_ = nullptr;
Lines* OutputModes::full_ = nullptr;

// The full list is itself the console's answer, query by query.
TEST(AgreesWithTheConsole, OnEachQueryOfTheOutputModes) {
    // The seed and sizes are those of the OutputModes fixture, so this test vouches for the list
    // from which all the modes' expectations are derived. If both this and the mode tests fail,
    // this failure should be looked at first.
    TempDir dir;
    write_file(dir.file("db.txt"), random_database(1234, 60, false).text);
    std::vector<std::string> files;
    for (const std::string& text : {std::string(kFirstQueries), std::string(kSecondQueries)})
        for (const TextGraph& g : graphs_of(text)) {
            // The console is asked for the first graph of a file only, so the six queries are
            // split into a file each. They keep their order, and with it their numbers 0 to 5.
            files.push_back(dir.file(g.name + ".txt"));
            write_file(files.back(), graph_text(g.name, g.labels, g.edges));
        }
    expect_console_agreement(dir, "db.txt", files);
}

TEST_P(OutputModes, TsvAgreesWithTheFullList) {
    // Each cap must have something to cut.
    ASSERT_GT(full_->size(), 100u);
    // Some node set must occur more than once, or --unique would pass without removing a record.
    ASSERT_LT(first_per_node_set(*full_).size(), full_->size());
    const Mode& mode = GetParam();
    RunResult r = omvik_in(*dir_, std::string("query db.txt a.txt b.txt ") + mode.options);
    EXPECT_EQ(r.out, text_of(mode.expected(*full_)));
    // capped_threads_note gives the standard error that goes with the requested number of threads,
    // so a mode with -j can be compared in full. Modes without -j are treated as asking for one
    // thread.
    EXPECT_EQ(r.err, capped_threads_note(mode.threads()));
    EXPECT_EQ(r.status, 0);
}

// The records are turned back into TSV lines and compared with the same expectation as the TSV
// test. The script looks up a record's kind by the tuple of its keys, and json.loads keeps them in
// file order, so the order in which omvik writes its keys is checked as well.
TEST_P(OutputModes, JsonLinesAgreeWithTheTsv) {
    if (!have_program("python3")) GTEST_SKIP() << "python3 is missing: the JSON records are not read back";
    const Mode& mode = GetParam();
    RunResult r = omvik_in(*dir_, std::string("query db.txt a.txt b.txt --format jsonl -o out.jsonl ") + mode.options);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, capped_threads_note(mode.threads()));
    EXPECT_EQ(r.status, 0);
    const std::string records = read_file(dir_->file("out.jsonl"));
    ASSERT_TRUE(records.empty() || records.back() == '\n');
    RunResult read_back = run_in(dir_->path().string(), "python3 to_tsv.py out.jsonl");
    EXPECT_EQ(read_back.err, "");
    EXPECT_EQ(read_back.out, text_of(mode.expected(*full_)));
}

INSTANTIATE_TEST_SUITE_P(Modes, OutputModes, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& test) { return std::string(test.param.name); });

TEST(QueryCommand, NumbersQueriesAcrossFilesAndStandardInput) {
    TempDir dir;
    write_file(dir.file("db.txt"), random_database(99, 20, false).text);
    write_file(dir.file("a.txt"), kFirstQueries);
    write_file(dir.file("b.txt"), kSecondQueries);
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    // Totals list all the queries, including the one without a match, so the Q column should run
    // from 0 to 5 without a gap. That shows directly that b.txt carries on where a.txt stopped.
    RunResult files = omvik_in(dir, "query db.txt a.txt b.txt --count --total");
    // "-" takes the place of one file on the command line. The two runs put it last and first, and
    // both must number the queries as the run with two named files does. The shell accepts the
    // redirection in the middle of the arguments and removes it.
    RunResult with_stdin = omvik_in(dir, "query db.txt a.txt - < b.txt --count --total");
    RunResult stdin_first = omvik_in(dir, "query db.txt - b.txt < a.txt --count --total");
    Lines totals_by_query = lines_of(files.out);
    ASSERT_EQ(totals_by_query.size(), static_cast<std::size_t>(kQueries));
    for (int q = 0; q < kQueries; ++q)
        EXPECT_EQ(fields_of(totals_by_query[static_cast<std::size_t>(q)])[0], std::to_string(q));
    EXPECT_EQ(with_stdin.out, files.out);
    EXPECT_EQ(stdin_first.out, files.out);
}

// One JSON line of figures per query, read back with Python.
const char* kStatsCheck = R"(import json, sys
KEYS = ["query", "candidates", "graphs", "matches", "load_seconds", "filter_seconds", "verify_seconds"]
with open(sys.argv[1], "rb") as lines:
    for raw in lines:
        o = json.loads(raw)
        if list(o) != KEYS:
            print("unexpected keys", list(o))
        elif not all(isinstance(o[k], (int, float)) and o[k] >= 0 for k in KEYS[4:]):
            print("unexpected seconds", raw)
        elif o["candidates"] < o["graphs"]:
            print("fewer candidates than graphs with a match", raw)
        else:
            print("%d\t%d\t%d" % (o["query"], o["graphs"], o["matches"]))
)";

// The graph and match figures are checked against counts made from an ordinary run. The number of
// candidates and the seconds have no such reference, so the script only requires at least as many
// candidates as graphs with a match, and times that are not negative.
TEST(QueryCommand, StatsGiveTheFiguresOfEachQuery) {
    if (!have_program("python3")) GTEST_SKIP() << "python3 is missing: the stats are not read back";
    TempDir dir;
    write_file(dir.file("db.txt"), random_database(7, 30, false).text);
    write_file(dir.file("a.txt"), kFirstQueries);
    write_file(dir.file("b.txt"), kSecondQueries);
    write_file(dir.file("check.py"), kStatsCheck);
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    RunResult full = omvik_in(dir, "query db.txt a.txt b.txt");
    RunResult r = omvik_in(dir, "query db.txt a.txt b.txt --stats stats.jsonl");
    // Asking for the figures must not change the records, so the whole output is compared with
    // that of the run without --stats.
    EXPECT_EQ(r.out, full.out);
    EXPECT_EQ(r.err, "");
    Lines matches = lines_of(full.out);
    Lines expected;
    for (int q = 0; q < kQueries; ++q) {
        // A query without a match gets a line as well: for q4 the expected text is "4\t0\t0".
        auto of_query = [q](const std::string& line) { return std::stoi(line) == q; };
        Lines graphs = graphs_with_a_match(matches);
        expected.push_back(std::to_string(q) + "\t" +
                           std::to_string(std::count_if(graphs.begin(), graphs.end(), of_query)) + "\t" +
                           std::to_string(std::count_if(matches.begin(), matches.end(), of_query)));
    }
    RunResult read_back = run_in(dir.path().string(), "python3 check.py stats.jsonl");
    EXPECT_EQ(read_back.err, "");
    EXPECT_EQ(read_back.out, text_of(expected));
}

// ---------------------------------------------------------------------------
// Names with odd bytes

// Names are tokens: any bytes but whitespace. Graph 0 has quotes, a
// backslash, control bytes and DEL; graph 1 ill-formed UTF-8 (a stray byte,
// a sequence cut short, an overlong form, a surrogate) then an emoji; graph 2
// no name; graph 3 a name that begins with '#'.
const std::string kOddNames =
    "#a\"b\\c\x01\x1f\x7f 2 C O 1 0 1\n"
    "#\xff\xe2\x82\xc0\xaf\xed\xa0\x80\xf0\x9f\x98\x80"
    "end 2 C O 1 0 1\n"
    "# 2 C O 1 0 1\n"
    "##x 2 C O 1 0 1\n";
// The name is made of four bytes: q, 02, a backslash and a double quote. It covers the cases where
// a byte needs a numeric escape in JSON and where a short escape is enough.
const std::string kOddQuery = "#q\x02\\\" 2 C O 1 0 1\n";

// The literals with the emoji are split before "end" because a hexadecimal escape in C++ takes as
// many hex digits as follow: "\x80end" would read the 'e' as part of the number.
TEST(Names, AreWrittenAsTheyAreInTsv) {
    TempDir dir;
    write_file(dir.file("db.txt"), kOddNames);
    write_file(dir.file("q.txt"), kOddQuery);
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    // --names puts the graph's name in place of its number, while the query column stays a number.
    // The nameless graph leaves an empty field, visible as two tabs in a row, so the number of
    // columns doesn't change.
    RunResult r = omvik_in(dir, "query db.txt q.txt --names");
    EXPECT_EQ(r.out,
              "0\ta\"b\\c\x01\x1f\x7f\t0:0 1:1\n"
              "0\t\xff\xe2\x82\xc0\xaf\xed\xa0\x80\xf0\x9f\x98\x80"
              "end\t0:0 1:1\n"
              "0\t\t0:0 1:1\n"
              "0\t#x\t0:0 1:1\n");
    RunResult counted_by_name = omvik_in(dir, "query db.txt q.txt --names --count");
    EXPECT_EQ(counted_by_name.out,
              "0\ta\"b\\c\x01\x1f\x7f\t1\n0\t\xff\xe2\x82\xc0\xaf\xed\xa0\x80\xf0\x9f\x98\x80"
              "end\t1\n0\t\t1\n0\t#x\t1\n");
}

TEST(Names, AreEscapedAndMadeWellFormedInJsonLines) {
    TempDir dir;
    write_file(dir.file("db.txt"), kOddNames);
    write_file(dir.file("q.txt"), kOddQuery);
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);
    RunResult r = omvik_in(dir, "query db.txt q.txt --format jsonl -o out.jsonl");
    EXPECT_EQ(r.status, 0);
    // The whole run of ill-formed bytes (FF, E2 82, C0, AF, ED A0 80) is one U+FFFD.
    auto record = [](int graph, const std::string& name) {
        return R"({"query":0,"query_name":"q\u0002\\\"","graph":)" + std::to_string(graph) + R"(,"graph_name":")" +
               name + R"(","mapping":[0,1]})" + "\n";
    };
    // These three bytes are U+FFFD, the replacement character, in UTF-8.
    const std::string replaced = "\xef\xbf\xbd";
    // DEL (7F) is written as it is, since JSON requires escapes only for bytes below 20, the quote
    // and the backslash. The valid emoji that directly follows the ill-formed run must come
    // through unchanged.
    EXPECT_EQ(read_file(dir.file("out.jsonl")), record(0, std::string(R"(a\"b\\c\u0001\u001f)") + "\x7f") +
                                                    record(1, replaced + "\xf0\x9f\x98\x80" + "end") + record(2, "") +
                                                    record(3, "#x"));
    // The bytes have been compared by this point, so a machine without Python skips only the
    // second opinion of a real JSON parser.
    if (!have_program("python3")) GTEST_SKIP() << "python3 is missing: the records are not read back";
    write_file(dir.file("names.py"), R"(import json, sys
for raw in open(sys.argv[1], "rb"):
    o = json.loads(raw)
    print(" ".join("%x" % ord(c) for c in o["query_name"]), "|", " ".join("%x" % ord(c) for c in o["graph_name"]))
)");
    RunResult read_back = run_in(dir.path().string(), "python3 names.py out.jsonl");
    EXPECT_EQ(read_back.err, "");
    // Each line holds the code points of the query's name, a bar and those of the graph's name: 71
    // is q and 1f600 is the emoji that the four bytes F0 9F 98 80 encode. The third line ends
    // after the bar because that graph has no name.
    EXPECT_EQ(read_back.out,
              "71 2 5c 22 | 61 22 62 5c 63 1 1f 7f\n"
              "71 2 5c 22 | fffd 1f600 65 6e 64\n"
              "71 2 5c 22 | \n"
              "71 2 5c 22 | 23 78\n");
}

// ---------------------------------------------------------------------------
// Exit statuses and messages

void build_quietly(const TempDir& dir, const std::string& db, const std::string& text) {
    // A failed build is reported but doesn't end the calling test. The name goes into the command
    // line unquoted, so only plain file names may be given.
    write_file(dir.file(db), text);
    RunResult r = omvik_in(dir, "build -q " + db);
    EXPECT_EQ(r.status, 0) << db << ": " << r.err;
}

// One row is one run of omvik. `out` and `err` are regular expressions for the complete streams,
// so literal messages with points, brackets or parentheses have to go through escaped().
struct Outcome {
    const char* name;
    std::function<void(const TempDir&)> prepare;  // beyond db.txt, its index and the query files
    std::string command;                          // omvik's arguments and any redirection
    int status;
    std::string out;  // the whole standard output, as a pattern
    std::string err;  // the whole standard error, as a pattern
};

void PrintTo(const Outcome& outcome, std::ostream* out) { *out << outcome.command; }

const std::function<void(const TempDir&)> kNothing = [](const TempDir&) {};
const std::string kAnything = R"([\s\S]*)";
const std::string kNone = "";

// A usage error: one line saying what is wrong and where the help of
// `command` ("omvik" or a subcommand) is.
std::string usage_error(const std::string& pattern, const std::string& command) {
    // `pattern` is left unescaped so that rows can write ".*--bogus.*" and pin only the option's
    // name, not the parser's wording. As ".*" can't cross a newline, the message still has to fit
    // on one line.
    return "omvik: " + pattern + "; see " + (command == "omvik" ? command : "omvik " + command) + " --help\n";
}

std::string refused_index(const std::string& state) {
    return escaped("omvik: db.txt.index: the index is " + state + "; run `omvik build db.txt` (or add --build)\n");
}

std::string refused_sidecar(const std::string& state) {
    return escaped("omvik: db.txt.index.omvik: the index's sidecar is " + state +
                   "; run `omvik build db.txt` (or add --build)\n");
}

// Makes db.txt's index one the console built: no sidecar beside it.
void without_sidecar(const TempDir& dir) { fs::remove(dir.file("db.txt.index.omvik")); }

const std::string kNoSidecarHint =
    escaped("omvik: db.txt.index: built without its sidecar db.txt.index.omvik; `omvik build db.txt` makes queries faster\n");

// This accepts the two messages in either order but nothing between or around them, for runs where
// the order of the two is not fixed.
std::string either_order(const std::string& a, const std::string& b) {
    return "(" + escaped(a + b) + "|" + escaped(b + a) + ")";
}

// 0.020 is the rows' --timeout 0.02 with three decimals. The databases of these rows hold a single
// graph, hence "of 1 candidates"; how many were verified in time is left open.
std::string timed_out() {
    return std::string(R"(omvik: query 0 \(\w+\) timed out after 0\.020 s: \d+ of 1 candidates verified)") + "\n";
}

const std::string kTooLargeCandidate =
    "omvik: large.txt: graph 0 is not searched for query 0: it has 65536 nodes, more than the 65535 the matching "
    "library holds\n";

// Graph 0 is one node over the limit and graph 1 is small. A query for a single A must pass over
// the first and still report both nodes of the second, which gives the two records the rows
// expect.
void prepare_large(const TempDir& dir) {
    build_quietly(dir, "large.txt", too_many_nodes("big") + "#small 2 A A 1 0 1\n");
    write_file(dir.file("a.txt"), "#q 1 A 0\n");
}

// The rows show the four exit statuses: 0 when something matched, 1 when nothing did, 2 for an
// error, which includes bad arguments and unusable files, and 3 when the answer is incomplete
// because of a timeout or a candidate that is too large. Any of status 3 may come with the records
// found until then.
const Outcome kOutcomes[] = {
    {"AMatchIsZero", kNothing, "query db.txt q.txt", 0, escaped(kCarbonOxygenMatches), kNone},
    {"NoMatchIsOne", kNothing, "query db.txt none.txt", 1, kNone, kNone},
    {"NoQueryGraphIsAnError", [](const TempDir& d) { write_file(d.file("empty.txt"), ""); }, "query db.txt empty.txt", 2,
     kNone, "omvik: no query graph in empty.txt\n"},
    {"MissingDatabase", kNothing, "query nodb.txt q.txt", 2, kNone, "omvik: nodb.txt: No such file or directory\n"},
    {"DatabaseIsAFolder", [](const TempDir& d) { fs::create_directory(d.file("folder.txt")); },
     "query folder.txt q.txt", 2, kNone, "omvik: folder.txt: not a regular file\n"},
    {"BuildOfAMissingDatabase", kNothing, "build nodb.txt", 2, kNone, "omvik: nodb.txt: No such file or directory\n"},
    {"BuildOfAFolder", [](const TempDir& d) { fs::create_directory(d.file("folder.txt")); }, "build folder.txt", 2,
     kNone, "omvik: folder.txt: not a regular file\n"},
    {"InfoOfAMissingDatabase", kNothing, "info nodb.txt", 2, kNone, "omvik: nodb.txt: No such file or directory\n"},
    {"InfoOfAFolder", [](const TempDir& d) { fs::create_directory(d.file("folder.txt")); }, "info folder.txt", 2, kNone,
     "omvik: folder.txt: not a regular file\n"},
    {"InfoOfADatabaseCutShort", [](const TempDir& d) { write_file(d.file("cut.txt"), "#g0 2 C O 1 0 1\n#g1 3 C O"); },
     "info cut.txt", 2, kNone, "omvik: cut.txt: graph 1 \\(line 2\\) is cut short by the end of the file\n"},
    {"MissingIndex", [](const TempDir& d) { fs::remove(d.file("db.txt.index")); }, "query db.txt q.txt", 2, kNone,
     refused_index("missing (No such file or directory)")},
    {"IndexIsAFolder",
     [](const TempDir& d) {
         // The file has to go first, since a folder can't be created under a name that is taken.
         fs::remove(d.file("db.txt.index"));
         fs::create_directory(d.file("db.txt.index"));
     },
     "query db.txt q.txt", 2, kNone, refused_index("missing (not a regular file)")},
    // The index's own states, as of an index the console built (no sidecar).
    {"DamagedIndex",
     [](const TempDir& d) {
         // With the sidecar present, an index that changed is reported through the sidecar, as the
         // row IndexRewrittenAfterItsSidecar shows. Removing it makes omvik judge the index by
         // itself.
         without_sidecar(d);
         write_file(d.file("db.txt.index"), read_file(d.file("db.txt.index")).substr(0, 40));
     },
     "query db.txt q.txt", 2, kNone, refused_index("damaged: the file ends before the index does")},
    {"StaleIndex",
     [](const TempDir& d) {
         without_sidecar(d);
         fs::last_write_time(d.file("db.txt.index"), fs::last_write_time(d.file("db.txt")) - std::chrono::seconds(10));
     },
     "query db.txt q.txt", 2, kNone, refused_index("older than its database")},
    // Times are compared to the nanosecond.
    {"IndexOlderByANanosecond",
     [](const TempDir& d) {
         without_sidecar(d);
         fs::last_write_time(d.file("db.txt.index"),
                             fs::last_write_time(d.file("db.txt")) - std::chrono::nanoseconds(1));
     },
     "query db.txt q.txt", 2, kNone, refused_index("older than its database")},
    // Equal times cannot tell an edit in the second of the build from none.
    {"IndexAsOldAsItsDatabase",
     [](const TempDir& d) {
         without_sidecar(d);
         fs::last_write_time(d.file("db.txt.index"), fs::last_write_time(d.file("db.txt")));
     },
     "query db.txt q.txt", 2, kNone, refused_index("older than its database")},
    {"IndexWithoutSidecarQuietly", without_sidecar, "query -q db.txt q.txt", 0, escaped(kCarbonOxygenMatches), kNone},
    // The sidecar names the exact index and database it describes.
    {"IndexRewrittenAfterItsSidecar",
     [](const TempDir& d) { run_in(d.path(), kConsole + " -b db.txt"); },
     "query db.txt q.txt", 2, kNone,
     refused_sidecar("stale: the database or its index changed after it was written")},
    {"DatabaseTouchedAfterItsSidecar",
     [](const TempDir& d) { fs::last_write_time(d.file("db.txt"), fs::last_write_time(d.file("db.txt.index"))); },
     "query db.txt q.txt", 2, kNone,
     refused_sidecar("stale: the database or its index changed after it was written")},
    {"DamagedSidecar",
     [](const TempDir& d) {
         std::string bytes = read_file(d.file("db.txt.index.omvik"));
         // Flipping one bit keeps the file's length and its other bytes, so the damage shows only
         // in the checksum.
         bytes[20] = static_cast<char>(bytes[20] ^ 1);  // the database's stamp
         write_file(d.file("db.txt.index.omvik"), bytes);
     },
     "query db.txt q.txt", 2, kNone, refused_sidecar("damaged: its checksum does not match its bytes")},
    // The record table is checked block by block as the query reads it.
    {"DamagedSidecarRecordTable",
     [](const TempDir& d) {
         std::string bytes = read_file(d.file("db.txt.index.omvik"));
         // The last byte lies in the record table, so the damage comes to light later than in the
         // row above, and the message names the index and not the sidecar file.
         bytes.back() = static_cast<char>(bytes.back() ^ 1);
         write_file(d.file("db.txt.index.omvik"), bytes);
     },
     "query db.txt q.txt", 2, kNone, refused_index("damaged: a block of the index's sidecar does not match its checksum")},
    {"NotASidecar", [](const TempDir& d) { write_file(d.file("db.txt.index.omvik"), "hello"); }, "query db.txt q.txt",
     2, kNone, refused_sidecar("damaged: it is not an omvik sidecar")},
    {"UnknownOption", kNothing, "query db.txt q.txt --bogus", 2, kNone, usage_error(".*--bogus.*", "query")},
    {"UnknownBuildOption", kNothing, "build db.txt --names", 2, kNone, usage_error(".*--names.*", "build")},
    {"OptionWithoutItsValue", kNothing, "query db.txt q.txt --limit", 2, kNone, usage_error(".*--limit.*", "query")},
    {"MissingQueryArgument", kNothing, "query db.txt", 2, kNone, usage_error(".*QUERY.*", "query")},
    {"MissingDatabaseArgument", kNothing, "info", 2, kNone, usage_error(".*DB.*", "info")},
    {"MissingSubcommand", kNothing, "", 2, kNone, usage_error(".*", "omvik")},
    {"UnknownSubcommand", kNothing, "find db.txt q.txt", 2, kNone, usage_error(".*", "omvik")},
    {"GraphsWithCount", kNothing, "query db.txt q.txt --graphs --count", 2, kNone, usage_error(".*", "query")},
    {"TotalWithoutCount", kNothing, "query db.txt q.txt --total", 2, kNone, usage_error(".*--count.*", "query")},
    {"ZeroLimit", kNothing, "query db.txt q.txt --limit 0", 2, kNone, usage_error(".*--limit.*", "query")},
    {"NegativeTimeout", kNothing, "query db.txt q.txt --timeout -1", 2, kNone, usage_error(".*--timeout.*", "query")},
    {"UnknownFormat", kNothing, "query db.txt q.txt --format xml", 2, kNone, usage_error(".*xml.*", "query")},
    {"HelpIsZero", kNothing, "query --help", 0,
     escaped("Find every query graph in a database\n") + "Usage: omvik query " + kAnything, kNone},
    {"MissingQueryFile", kNothing, "query db.txt noq.txt", 2, kNone, "omvik: noq.txt: No such file or directory\n"},
    {"QueryFileWithABadGraph", kNothing, "query db.txt q.txt bad.txt", 2, kNone,
     escaped("omvik: bad.txt: graph 1 (line 3) does not begin with a '#' header: found 'xx'; no query is answered\n")},
    {"QueryFileCutShort", kNothing, "query db.txt cut.txt q.txt", 2, kNone,
     escaped("omvik: cut.txt: graph 0 (line 3) is cut short by the end of the file; no query is answered\n")},
    {"QueryWithANodeCountOfZero", [](const TempDir& d) { write_file(d.file("zero.txt"), "#q 2 C O 1 0 1 #r 0\n"); },
     "query db.txt zero.txt", 2, kNone,
     escaped("omvik: zero.txt: graph 1 (line 1) has a node count of 0: found '0'; no query is answered\n")},
    // The node it creates has no label: nothing matches it.
    {"QueryEdgeNamingAnUndeclaredNode", kNothing, "query db.txt undeclared.txt", 1, kNone,
     escaped(
         "omvik: undeclared.txt: warning: 1 edge names a node outside its graph's node list (the first in graph 0)\n")},
    {"QueryEdgeNamingAnUndeclaredNodeStrict", kNothing, "query db.txt undeclared.txt --strict", 2, kNone,
     escaped(
         "omvik: undeclared.txt: 1 edge names a node outside its graph's node list (the first in graph 0); no query "
         "is answered (--strict)\n")},
    {"StandardInput", kNothing, "query db.txt - < q.txt", 0, escaped(kCarbonOxygenMatches), kNone},
    {"BadGraphOnStandardInput", kNothing, "query db.txt - < bad.txt", 2, kNone,
     escaped("omvik: (standard input): graph 1 (line 3) does not begin with a '#' header: found 'xx'; no query is "
             "answered\n")},
    {"OutputIntoAMissingFolder", kNothing, "query db.txt q.txt -o missing/out.tsv", 2, kNone,
     escaped("omvik: missing/out.tsv: ") + ".+\n"},
    {"StatsIntoAMissingFolder", kNothing, "query db.txt q.txt --stats missing/stats.jsonl", 2, kNone,
     escaped("omvik: missing/stats.jsonl: ") + ".+\n"},
    {"FullStandardOutput", kNothing, "query db.txt q.txt >/dev/full", 2, kNone,
     "omvik: standard output: cannot write it \\(No space left on device\\)\n"},
    {"CandidateTooLarge", prepare_large, "query large.txt a.txt", 3, escaped("0\t1\t0:0\n0\t1\t0:1\n"),
     escaped(kTooLargeCandidate)},
    {"CandidateTooLargeStrict", prepare_large, "query large.txt a.txt --strict", 2, escaped("0\t1\t0:0\n0\t1\t0:1\n"),
     escaped(kTooLargeCandidate)},
    // A failure outranks an incomplete answer.
    {"QueryTooLargeAfterAnIncompleteAnswer",
     [](const TempDir& d) {
         prepare_large(d);
         write_file(d.file("b.txt"), "#q 1 A 0\n" + too_many_nodes("huge"));
     },
     "query large.txt b.txt", 2, escaped("0\t1\t0:0\n0\t1\t0:1\n"),
     either_order(
         kTooLargeCandidate,
         "omvik: b.txt: query 1 cannot be searched: it has 65536 nodes, more than the 65535 the matching library "
         "holds\n")},
    // Millions of matches of a path in a clique: the deadline comes first.
    // (Long enough for the query's own walk, which the deadline covers too,
    // to end before it on a loaded machine.)
    {"TimeoutAmidMatches",
     [](const TempDir& d) {
         // A path of 7 nodes can be laid into a clique of 14 in 14 * 13 * 12 * 11 * 10 * 9 * 8 =
         // 17,297,280 ways, too many to count in 0.02 seconds.
         build_quietly(d, "clique.txt", same_label_graph("clique", 14, clique_edges(14)));
         write_file(d.file("path.txt"), same_label_graph("path", 7, path_edges(7)));
     },
     "query clique.txt path.txt --count --timeout 0.02", 3, kAnything, timed_out()},
    // An odd cycle in a bipartite graph: a long search that finds nothing.
    {"TimeoutInASearchWithoutMatches",
     [](const TempDir& d) {
         std::vector<std::pair<int, int>> complete_bipartite, cycle = path_edges(11);
         for (int a = 0; a < 6; ++a)
             for (int b = 6; b < 12; ++b) complete_bipartite.push_back({a, b});
         // This edge closes the path of 11 nodes into a cycle. The database graph joins nodes 0 to
         // 5 with nodes 6 to 11, so each step changes sides and a closed walk has an even length.
         // A cycle of 11 can't fit, and the output stays empty.
         cycle.push_back({10, 0});
         build_quietly(d, "bipartite.txt", same_label_graph("bipartite", 12, complete_bipartite));
         write_file(d.file("cycle.txt"), same_label_graph("cycle", 11, cycle));
     },
     "query bipartite.txt cycle.txt --timeout 0.02", 3, kNone, timed_out()},
    // Ten billion seconds: longer than any search, not shorter.
    {"TimeoutBeyondTheClocksRange", kNothing, "query db.txt q.txt --timeout 1e10", 0, escaped(kCarbonOxygenMatches),
     kNone},
};

class Outcomes : public ::testing::TestWithParam<Outcome> {};

TEST_P(Outcomes, StatusAndMessages) {
    const Outcome& outcome = GetParam();
    TempDir dir;
    // Each row gets a folder of its own with a fresh index and sidecar, so a row may spoil any of
    // them without affecting the next.
    build_quietly(dir, "db.txt", kDatabase);
    write_file(dir.file("q.txt"), kCarbonOxygen);
    write_file(dir.file("none.txt"), "#q 2 C Xe 1 0 1\n");
    write_file(dir.file("bad.txt"), "#q 2 C O 1 0 1\n\nxx 1 C 0\n");
    write_file(dir.file("cut.txt"), "#r 2 C\nO\n");
    write_file(dir.file("undeclared.txt"), "#q 2 C O 2 0 1 1 7\n");
    // This runs after the common files are written, so that a row can replace or remove them.
    outcome.prepare(dir);
    // Braces, so that the row's redirections apply to omvik alone.
    RunResult r = run_in(dir.path(), "{ " + kOmvik + " " + outcome.command + "; }");
    EXPECT_EQ(r.status, outcome.status);
    EXPECT_TRUE(matches_pattern(r.out, outcome.out)) << r.out;
    EXPECT_TRUE(matches_pattern(r.err, outcome.err)) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, Outcomes, ::testing::ValuesIn(kOutcomes),
                         [](const ::testing::TestParamInfo<Outcome>& test) { return std::string(test.param.name); });

TEST(QueryCommand, BuildFixesAnIndexItCouldNotUse) {
    const struct {
        const char* state;
        std::function<void(const TempDir&)> spoil;
    } cases[] = {
        {"missing", [](const TempDir& d) { fs::remove(d.file("db.txt.index")); }},
        {"damaged", [](const TempDir& d) { write_file(d.file("db.txt.index"), "not an index"); }},
        {"stale",
         [](const TempDir& d) {
             fs::last_write_time(d.file("db.txt.index"),
                                 fs::last_write_time(d.file("db.txt")) - std::chrono::seconds(10));
         }},
    };
    // The console's index for the same database is the yardstick for all three cases: however the
    // old index was spoiled, the rebuilt one must have these bytes.
    const std::string expected_index = console_index(kDatabase);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        TempDir dir;
        build_quietly(dir, "db.txt", kDatabase);
        write_file(dir.file("q.txt"), kCarbonOxygen);
        c.spoil(dir);
        RunResult r = omvik_in(dir, "query db.txt q.txt --build");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, kCarbonOxygenMatches);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file(dir.file("db.txt.index")), expected_index);
        // A second run without --build shows that what the first one left on disk is accepted as
        // it stands, and that the first didn't just answer from memory.
        RunResult again = omvik_in(dir, "query db.txt q.txt");
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.out, kCarbonOxygenMatches);
    }
}

TEST(QueryCommand, ReplacesItsOutputFileOnlyWhenTheRunSucceeds) {
    TempDir dir;
    build_quietly(dir, "db.txt", kDatabase);
    write_file(dir.file("q.txt"), kCarbonOxygen);
    RunResult r = omvik_in(dir, "query db.txt q.txt -o out.tsv");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir.file("out.tsv")), kCarbonOxygenMatches);
    // The temporary file is renamed into place, not left beside it.
    EXPECT_EQ(files_in(dir.path()),
              (std::vector<std::string>{"db.txt", "db.txt.index", "db.txt.index.omvik", "out.tsv", "q.txt"}));

    // The failures strike at different points: before any query is read, when the index is opened,
    // when the stats file is opened, and after a query has already been answered.
    const struct {
        const char* name;
        std::function<void(const TempDir&)> prepare;
        const char* args;
    } failures[] = {
        {"a missing query file", kNothing, "query db.txt noq.txt -o out.tsv"},
        {"a damaged index",
         [](const TempDir& d) {
             write_file(d.file("db2.txt"), kDatabase);
             write_file(d.file("db2.txt.index"), "x");
         },
         "query db2.txt q.txt -o out.tsv"},
        {"a stats file that cannot be written", kNothing, "query db.txt q.txt -o out.tsv --stats missing/stats.jsonl"},
        // The first query is answered before the second is found too large.
        {"a query too large to search",
         [](const TempDir& d) { write_file(d.file("big.txt"), kCarbonOxygen + too_many_nodes("huge")); },
         "query db.txt big.txt -o out.tsv"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        // Known contents are put back before each failure, so that a file which was truncated,
        // emptied or partly written would show.
        write_file(dir.file("out.tsv"), "earlier\n");
        failure.prepare(dir);
        RunResult failed = omvik_in(dir, failure.args);
        EXPECT_EQ(failed.status, 2);
        EXPECT_EQ(read_file(dir.file("out.tsv")), "earlier\n");
    }
}

// ---------------------------------------------------------------------------
// omvik build

struct CleanBuild {
    const char* name;
    std::string database;
    uint64_t graphs;
};

void PrintTo(const CleanBuild& build, std::ostream* out) { *out << build.name; }

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The rows also exercise the summary's wording: one graph with one label and one path needs the
// singular three times, 1200 graphs need the comma in "1,200 graphs", and the empty database needs
// "0 graphs".
const CleanBuild kCleanBuilds[] = {
    {"SixGraphs", kDatabase, 6},
    {"OneGraphOneLabelOnePathEach", "#g 1 C 0\n", 1},
    {"ThousandsOfGraphs", repeated("#g 1 C 0\n", 1200), 1200},
    // Whitespace after the last graph is the clean end of the file.
    {"BlankLinesAtTheEnd", "#g0 2 C O 1 0 1\n\n\n", 1},
    {"EmptyDatabase", "", 0},
};

class CleanBuilds : public ::testing::TestWithParam<CleanBuild> {};

TEST_P(CleanBuilds, WriteTheConsolesIndexAndASummary) {
    const CleanBuild& build = GetParam();
    TempDir dir;
    write_file(dir.file("db.txt"), build.database);
    RunResult r = omvik_in(dir, "build db.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir.file("db.txt.index")), console_index(build.database));
    EXPECT_TRUE(matches_pattern(r.err, summary_pattern(build.graphs, dir.file("db.txt.index")))) << r.err;

    // The index is removed so that the quiet build has to write one; otherwise the file from the
    // first run would satisfy the comparison.
    fs::remove(dir.file("db.txt.index"));
    for (const char* quiet : {"-q", "--quiet"}) {
        RunResult silent = omvik_in(dir, std::string("build ") + quiet + " db.txt");
        EXPECT_EQ(silent.status, 0);
        EXPECT_EQ(silent.err, "");
        EXPECT_EQ(read_file(dir.file("db.txt.index")), console_index(build.database));
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, CleanBuilds, ::testing::ValuesIn(kCleanBuilds),
                         [](const ::testing::TestParamInfo<CleanBuild>& test) { return std::string(test.param.name); });

TEST(BuildCommand, SummarizesTheSharedMolecules) {
    const fs::path db = kSharedData / "molecules_small_db.txt";
    if (!fs::exists(db)) GTEST_SKIP() << db << " is not there";
    TempDir dir;
    fs::copy_file(db, dir.file("db.txt"));
    RunResult r = omvik_in(dir, "build db.txt");
    EXPECT_EQ(r.status, 0);
    // The shared file is expected to hold 2000 graphs, which the summary writes as "2,000 graphs".
    // The other figures are taken from the index just built.
    EXPECT_TRUE(matches_pattern(r.err, summary_pattern(2000, dir.file("db.txt.index")))) << r.err;
}

// `problem` is the part shared by the refusal and the --partial message; the tests add the file
// name in front and the consequence behind.
struct ReadingStop {
    const char* name;
    const char* database;
    const char* problem;  // after "omvik: db.txt: "
};

void PrintTo(const ReadingStop& stop, std::ostream* out) { *out << stop.name; }

// The line is that of the token where reading stopped, or the end of the
// file when the data ran out.
const ReadingStop kReadingStops[] = {
    {"NoHeader", "#g0 2 C O 1 0 1 \n\n  xx 1 C 0\n", "graph 1 (line 3) does not begin with a '#' header: found 'xx'"},
    {"NoHeaderOnTheFirstGraph", "g0 2 C O 1 0 1\n", "graph 0 (line 1) does not begin with a '#' header: found 'g0'"},
    {"NodeCountOfZero", "#g0 2 C O 1 0 1\n#g1\n0 C\n", "graph 1 (line 3) has a node count of 0: found '0'"},
    {"NodeCountWithoutDigits", "#g0 2 C O 1 0 1\n#g1 abc C 0\n", "graph 1 (line 2) has a node count of 0: found 'abc'"},
    {"CutShortInItsLabels", "#g0 2 C O 1 0 1\n#g1 3\nC\nO\n\n", "graph 1 (line 6) is cut short by the end of the file"},
    {"CutShortInItsEdges", "#g0 2 C O 1 0 1\n#g1 2 C O 3 0 1", "graph 1 (line 2) is cut short by the end of the file"},
    {"CutShortAfterItsHeader", "#g0 2 C O 1 0 1\n#g1\n", "graph 1 (line 3) is cut short by the end of the file"},
    {"CutShortInTheThirdGraph", "#g0 2 C O 1 0 1\n#g1 1 C 0 #g2 1 C 1\n0\n",
     "graph 2 (line 4) is cut short by the end of the file"},
};

class ReadingStops : public ::testing::TestWithParam<ReadingStop> {};

TEST_P(ReadingStops, RefuseTheDatabaseUnlessPartial) {
    const ReadingStop& stop = GetParam();
    TempDir dir;
    write_file(dir.file("db.txt"), stop.database);
    write_file(dir.file("db.txt.index"), "earlier index");
    RunResult r = omvik_in(dir, "build db.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("omvik: db.txt: ") + stop.problem +
                         "; no index was written (--partial indexes the graphs before it)\n");
    EXPECT_EQ(read_file(dir.file("db.txt.index")), "earlier index");
    // The folder must hold just the two files from before, so a refused build may leave neither a
    // sidecar nor a temporary file.
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"db.txt", "db.txt.index"}));

    RunResult quiet = omvik_in(dir, "build -q db.txt");
    EXPECT_EQ(quiet.status, 2);
    EXPECT_EQ(quiet.err, r.err);

    RunResult partial = omvik_in(dir, "build --partial db.txt");
    EXPECT_EQ(partial.status, 0);
    // The console is given the same broken text, and the graphs it indexes before stopping are the
    // ones --partial must index.
    EXPECT_EQ(read_file(dir.file("db.txt.index")), console_index(stop.database));
    const std::string said =
        escaped(std::string("omvik: db.txt: ") + stop.problem + "; indexed as far as it was read (--partial)\n");
    // The summary is matched loosely here because the number of graphs differs by row and can be
    // 0, when the first graph is already broken.
    EXPECT_TRUE(matches_pattern(partial.err, said + R"([\d,]+ graphs?, .* index, \d+\.\d\d s)" + "\n")) << partial.err;
}

INSTANTIATE_TEST_SUITE_P(Databases, ReadingStops, ::testing::ValuesIn(kReadingStops),
                         [](const ::testing::TestParamInfo<ReadingStop>& test) {
                             return std::string(test.param.name);
                         });

TEST(BuildCommand, WarnsOnceAboutEdgesNamingUndeclaredNodes) {
    // Three such edges, the first in graph 1; node 5 and node 9 are created.
    const std::string db = "#g0 2 C O 1 0 1\n#g1 2 C O 2 0 5 3 4\n#g2 1 C 1 0 9\n";
    TempDir dir;
    write_file(dir.file("db.txt"), db);
    write_file(dir.file("db.txt.index"), "earlier index");
    // The strict run goes first, while the planted index is there to show that a refusal leaves it
    // alone. The edge "3 4" has both ends outside graph 1's two nodes and still counts once, which
    // makes three edges and not four.
    RunResult strict = omvik_in(dir, "build --strict db.txt");
    EXPECT_EQ(strict.status, 2);
    EXPECT_EQ(strict.err,
              "omvik: db.txt: 3 edges name a node outside its graph's node list (the first in graph 1); no index was "
              "written (--strict)\n");
    EXPECT_EQ(read_file(dir.file("db.txt.index")), "earlier index");

    RunResult r = omvik_in(dir, "build db.txt");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir.file("db.txt.index")), console_index(db));
    EXPECT_TRUE(
        matches_pattern(r.err, escaped("omvik: db.txt: warning: 3 edges name a node outside its graph's node list "
                                       "(the first in graph 1)\n") +
                                   summary_pattern(3, dir.file("db.txt.index"))))
        << r.err;
    // The warning is a problem: --quiet keeps it.
    RunResult quiet = omvik_in(dir, "build -q db.txt");
    EXPECT_EQ(quiet.err,
              "omvik: db.txt: warning: 3 edges name a node outside its graph's node list (the first in graph 1)\n");
}

// Graphs [first, end) as paths over labels that cycle through "C", "O" and
// "N"; every `fresh`-th graph also carries a label of its own ("X<graph>"),
// so new labels keep appearing in every part of the file.
std::string path_graphs(int first, int end, int fresh) {
    // Graph g has 2 + g % 4 nodes, and node n takes letter (g + n) % 3 of "CON". Graph 1 has three
    // nodes labelled O, N, C; with fresh = 3, graph 0 is C, O and the extra label X0. A `fresh` of
    // 0 adds no labels, and the test fresh > 0 also keeps the remainder from dividing by zero.
    std::string text;
    for (int g = first; g < end; ++g) {
        std::vector<std::string> labels;
        for (int n = 0; n < 2 + g % 4; ++n) labels.push_back(std::string(1, "CON"[(g + n) % 3]));
        if (fresh > 0 && g % fresh == 0) labels.push_back("X" + std::to_string(g));
        text += graph_text("g" + std::to_string(g), labels, path_edges(static_cast<int>(labels.size())));
    }
    return text;
}

struct ThreadedBuild {
    const char* name;
    std::string database;
    const char* flags;
    int status;
    std::string err;  // the whole standard error with -q
};

void PrintTo(const ThreadedBuild& build, std::ostream* out) { *out << build.name; }

const ThreadedBuild kThreadedBuilds[] = {
    {"LabelsFirstSeenInEveryRange", path_graphs(0, 40, 3), "", 0, ""},
    // Label ids are handed out by first appearance, not by text: "Z" first.
    {"LabelsSeenInReverseTextOrder", "#a 2 Z Y 1 0 1\n#b 2 Y X 1 0 1\n#c 3 X W Z 2 0 1 1 2\n#d 2 W V 1 1 0\n", "", 0,
     ""},
    {"ALabelOnlyInTheLastGraph", path_graphs(0, 30, 0) + "#last 3 C Zn O 2 0 1 1 2\n", "", 0, ""},
    // Most bytes in the first graph: the other ranges get one graph each.
    {"OneGraphHoldingMostBytes", graph_text("big", std::vector<std::string>(400, "C"), path_edges(400)) + path_graphs(0, 8, 2),
     "", 0, ""},
    {"FewerGraphsThanThreads", "#a 2 C O 1 0 1\n#b 2 N O 1 0 1\n#c 1 S 0\n", "", 0, ""},
    {"OneGraph", "#a 3 C O N 2 0 1 1 2\n", "", 0, ""},
    {"EmptyDatabase", "", "", 0, ""},
    // The same path found in graphs of every range merges into one record.
    {"ThousandsOfLikeGraphs", repeated("#g 2 C O 1 0 1\n", 3000), "", 0, ""},
    {"UndeclaredEdgesFirstInALaterRange", path_graphs(0, 20, 4) + "#u 2 C O 2 0 1 1 7\n" + path_graphs(21, 30, 4) +
                                              "#v 1 C 1 0 3\n",
     "", 0, "omvik: db.txt: warning: 2 edges name a node outside its graph's node list (the first in graph 20)\n"},
    {"UndeclaredEdgesRefusedWhenStrict", "#g0 2 C O 1 0 1\n#g1 2 C O 2 0 5 3 4\n#g2 1 C 1 0 9\n", "--strict", 2,
     "omvik: db.txt: 3 edges name a node outside its graph's node list (the first in graph 1); no index was written "
     "(--strict)\n"},
    {"LastGraphCutShort", path_graphs(0, 12, 5) + "#cut 3 C O", "", 2,
     "omvik: db.txt: graph 12 (line 13) is cut short by the end of the file; no index was written (--partial indexes "
     "the graphs before it)\n"},
    {"LastGraphCutShortIndexedPartially", path_graphs(0, 12, 5) + "#cut 3 C O", "--partial", 0,
     "omvik: db.txt: graph 12 (line 13) is cut short by the end of the file; indexed as far as it was read "
     "(--partial)\n"},
    {"NoHeaderHalfWayIndexedPartially", path_graphs(0, 10, 5) + "xx 1 C 0\n" + path_graphs(10, 20, 5), "--partial", 0,
     "omvik: db.txt: graph 10 (line 11) does not begin with a '#' header: found 'xx'; indexed as far as it was read "
     "(--partial)\n"},
};

class ThreadedBuilds : public ::testing::TestWithParam<ThreadedBuild> {};

// Whatever the threads, the index is the console's, byte for byte, and the
// messages are those of one thread.
TEST_P(ThreadedBuilds, WriteTheConsolesIndexWithAnyNumberOfThreads) {
    const ThreadedBuild& build = GetParam();
    // The console's index is made once and serves all thread counts. For rows where the build is
    // refused there is nothing to compare, so none is made.
    const std::string expected_index = build.status == 0 ? console_index(build.database) : "";
    for (int jobs : {1, 2, 3, 7, 16}) {
        SCOPED_TRACE("-j " + std::to_string(jobs));
        TempDir dir;
        write_file(dir.file("db.txt"), build.database);
        // With -q neither a summary nor a note about the number of threads is expected, which
        // allows the exact comparison of standard error even for 16 threads.
        RunResult r = omvik_in(dir, "build -q -j " + std::to_string(jobs) + " " + build.flags + " db.txt");
        EXPECT_EQ(r.status, build.status);
        EXPECT_EQ(r.err, build.err);
        // A refused build must leave nothing beside the database, however many threads had begun
        // work on it.
        if (build.status == 0)
            EXPECT_EQ(read_file(dir.file("db.txt.index")), expected_index);
        else
            EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"db.txt"});
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ThreadedBuilds, ::testing::ValuesIn(kThreadedBuilds),
                         [](const ::testing::TestParamInfo<ThreadedBuild>& test) { return std::string(test.param.name); });

TEST(BuildCommand, SummarizesAThreadedBuildAsOneThreadDoes) {
    TempDir dir;
    write_file(dir.file("db.txt"), path_graphs(0, 40, 3));
    RunResult r = omvik_in(dir, "build -j 3 db.txt");
    EXPECT_EQ(r.status, 0);
    const std::string note = capped_threads_note(3);
    // This assertion is fatal because the next line skips note.size() characters, and substr
    // throws when the text is shorter than that.
    ASSERT_EQ(r.err.substr(0, note.size()), note);
    EXPECT_TRUE(matches_pattern(r.err.substr(note.size()), summary_pattern(40, dir.file("db.txt.index")))) << r.err;
}

TEST(BuildCommand, RefusesAJobCountOfZero) {
    TempDir dir;
    write_file(dir.file("db.txt"), kDatabase);
    RunResult r = omvik_in(dir, "build -j 0 db.txt");
    EXPECT_EQ(r.status, 2);
    // The upper bound isn't spelled out in the expectation, so only the message up to "to" is
    // fixed.
    EXPECT_NE(r.err.find("expected a whole number from 1 to"), std::string::npos) << r.err;
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"db.txt"});
}

// The shared databases take long under the sanitizers; the small fixtures
// above run there.
#ifndef OMVIK_SANITIZED
class SharedDatabaseBuilds : public ::testing::TestWithParam<const char*> {};

TEST_P(SharedDatabaseBuilds, WriteTheConsolesIndexWithAnyNumberOfThreads) {
    const fs::path db = kSharedData / GetParam();
    if (!fs::exists(db)) GTEST_SKIP() << db << " is not there";
    TempDir dir;
    fs::copy_file(db, dir.file("db.txt"));
    run_in(dir.path(), kConsole + " -b db.txt");
    // The console's bytes are read before the loop, as its index is deleted and replaced by
    // omvik's under the same name.
    const std::string expected_index = read_file(dir.file("db.txt.index"));
    for (int jobs : {1, 2, 3, 7, 16}) {
        SCOPED_TRACE("-j " + std::to_string(jobs));
        // Without this, a build that wrote nothing would pass on the index left by the previous
        // thread count.
        fs::remove(dir.file("db.txt.index"));
        RunResult r = omvik_in(dir, "build -q -j " + std::to_string(jobs) + " db.txt");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file(dir.file("db.txt.index")), expected_index);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, SharedDatabaseBuilds,
                         ::testing::Values("molecules_small_db.txt", "synth_10k_db.txt"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                             std::string name = test.param;
                             // A gtest name can't contain a point, so the file name is cut at its
                             // first underscore: "molecules_small_db.txt" becomes "molecules". Two
                             // databases with the same first word would clash.
                             return name.substr(0, name.find('_'));
                         });
#endif

// ---------------------------------------------------------------------------
// omvik info

// Four graphs: a self-loop counts as one edge, an edge given twice as one,
// and the edge to node 5 creates a node: 11 nodes, 9 edges, labels C N O.
const char* kInfoDatabase =
    "#a 3 C C C 3 0 0 0 1 1 2\n#b 3 C N C 3 0 1 1 0 1 2\n#c 2 C C 3 0 1 1 1 0 0\n#d 2 O C 1 0 5\n";

// The totals come out as follows: nodes 3 + 3 + 2 + 3 = 11, where the last graph declares two and
// gains one from its edge to node 5; edges 3 + 2 + 3 + 1 = 9, where "0 1" and "1 0" in the second
// graph are one edge.
TEST(InfoCommand, SaysWhatTheDatabaseHoldsAndHowItsIndexStands) {
    const std::string index = console_index(kInfoDatabase);
    // Paths and bytes are taken from the console's index, which is a valid reference because omvik
    // builds the same bytes.
    const std::string paths = std::to_string(figures_of(index).paths);
    const std::string bytes = std::to_string(index.size());
    const std::string figures = R"("graphs":4,"nodes":11,"edges":9,"labels":3,"index":"db.txt.index",)";
    // A stale index is still read for its path count, while a missing or damaged one reports 0
    // paths. The size is that of the file on disk, so the damaged one shows the 40 bytes that were
    // left.
    const struct {
        const char* state;
        std::function<void(const TempDir&)> prepare;
        std::string text;  // the second line
        std::string json;  // after the counts
    } cases[] = {
        {"fresh", kNothing, "db.txt.index: fresh, 0.0 MB, " + paths + " paths\n",
         R"("index_state":"fresh","index_reason":"","index_bytes":)" + bytes + R"(,"index_paths":)" + paths + "}\n"},
        {"stale",
         [](const TempDir& d) {
             fs::last_write_time(d.file("db.txt.index"),
                                 fs::last_write_time(d.file("db.txt")) - std::chrono::seconds(10));
         },
         "db.txt.index: stale (older than its database; run `omvik build db.txt`), 0.0 MB, " + paths + " paths\n",
         R"("index_state":"stale","index_reason":"older than its database; run `omvik build db.txt`","index_bytes":)" +
             bytes + R"(,"index_paths":)" + paths + "}\n"},
        {"missing", [](const TempDir& d) { fs::remove(d.file("db.txt.index")); },
         "db.txt.index: missing (No such file or directory)\n",
         std::string(R"("index_state":"missing","index_reason":"No such file or directory",)") +
             R"("index_bytes":0,"index_paths":0})" + "\n"},
        {"damaged",
         [](const TempDir& d) { write_file(d.file("db.txt.index"), read_file(d.file("db.txt.index")).substr(0, 40)); },
         "db.txt.index: damaged (the file ends before the index does)\n",
         std::string(R"("index_state":"damaged","index_reason":"the file ends before the index does",)") +
             R"("index_bytes":40,"index_paths":0})" + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        TempDir dir;
        build_quietly(dir, "db.txt", kInfoDatabase);
        c.prepare(dir);
        RunResult text = omvik_in(dir, "info db.txt");
        // Describing the index is what the command is for, so a stale, missing or damaged one
        // still gives status 0 and an empty standard error.
        EXPECT_EQ(text.status, 0);
        EXPECT_EQ(text.out, "db.txt: 4 graphs, 11 nodes, 9 edges, 3 labels\n" + c.text);
        EXPECT_EQ(text.err, "");
        RunResult json = omvik_in(dir, "info db.txt --format jsonl");
        EXPECT_EQ(json.status, 0);
        EXPECT_EQ(json.out, R"({"database":"db.txt",)" + figures + c.json);
    }
}

// With --check the state of the sidecar decides the exit status: fresh and missing give 0, since
// an index may do without one, while stale and damaged give 2.
TEST(InfoCommand, CheckComparesTheSidecarWithTheFilesAsTheyStand) {
    const struct {
        const char* state;
        std::function<void(const TempDir&)> prepare;
        int status;
        std::string line;  // the third line
    } cases[] = {
        {"fresh", kNothing, 0, "db.txt.index.omvik: fresh\n"},
        {"missing", without_sidecar, 0, "db.txt.index.omvik: missing\n"},
        {"stale", [](const TempDir& d) { run_in(d.path(), kConsole + " -b db.txt"); }, 2,
         "db.txt.index.omvik: stale (the database or its index changed after it was written)\n"},
        {"damaged",
         [](const TempDir& d) {
             std::string bytes = read_file(d.file("db.txt.index.omvik"));
             bytes.back() = static_cast<char>(bytes.back() ^ 1);  // in its record table
             write_file(d.file("db.txt.index.omvik"), bytes);
         },
         2, "db.txt.index.omvik: damaged (its record places do not match their checksums)\n"},
        {"another database's", [](const TempDir& d) {
             // The same size and time, the graphs one byte further on.
             const auto when = fs::last_write_time(d.file("db.txt"));
             std::string text = read_file(d.file("db.txt"));
             // Dropping the final newline and inserting a space before "#b" leaves the size
             // unchanged, and the time is put back afterwards. Size and time alone can't reveal
             // the edit; it shows only because the second and later graphs now begin one byte
             // after the recorded offsets.
             text.pop_back();
             text.insert(text.find("#b"), " ");
             write_file(d.file("db.txt"), text);
             fs::last_write_time(d.file("db.txt"), when);
         },
         2, "db.txt.index.omvik: damaged (its graph offsets are not the database's)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        TempDir dir;
        build_quietly(dir, "db.txt", kInfoDatabase);
        c.prepare(dir);
        RunResult r = omvik_in(dir, "info --check db.txt");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(lines_of(r.out).size(), 3u) << r.out;
        // The search can't stop at the second line, which begins with "db.txt.index:" and has no
        // ".omvik". Comparing from there to the end also makes sure that nothing follows the third
        // line.
        EXPECT_EQ(r.out.substr(r.out.find("db.txt.index.omvik")), c.line);
        RunResult json = omvik_in(dir, "info --check --format jsonl db.txt");
        EXPECT_NE(json.out.find(R"("sidecar":"db.txt.index.omvik","sidecar_state":")"), std::string::npos) << json.out;
    }
}

// ---------------------------------------------------------------------------
// Progress on a terminal, and a reader that goes away

// `command` run on a pseudo-terminal by util-linux script; its output is
// what the terminal received.
RunResult on_a_terminal(const TempDir& dir, const std::string& command) {
    // In script, -q leaves out its own messages, -f flushes the output as it comes, -e passes on
    // the command's exit status and -c takes the command; the transcript goes to /dev/null.
    // Standard output and standard error of the command both reach the terminal, so both end up in
    // the result's `out`.
    return run_in(dir.path(), "script -qfec " + quoted(command) + " /dev/null");
}

TEST(Progress, IsDrawnOnlyOnATerminalAndErasedBeforeTheSummary) {
    if (!have_program("script")) GTEST_SKIP() << "script (util-linux) is missing: no pseudo-terminal to draw on";
    TempDir dir;
    // Grown until a build on one thread takes well over the quiet first
    // second in this build of omvik (the sanitizers slow it down many times),
    // with room for a machine that runs faster a moment later.
    const std::string graph = same_label_graph("k", 12, clique_edges(12));
    int graphs = 500;
    for (;;) {
        write_file(dir.file("db.txt"), repeated(graph, graphs));
        const auto started = std::chrono::steady_clock::now();
        RunResult plain = omvik_in(dir, "build -j 1 db.txt");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Without a terminal: the summary alone.
        ASSERT_TRUE(
            matches_pattern(plain.err, summary_pattern(static_cast<uint64_t>(graphs), dir.file("db.txt.index"))))
            << plain.err;
        if (seconds >= 3 || graphs >= (1 << 20)) break;
        // The next size aims at about 4 seconds but grows by a factor of 2 to 8 at a time. A run
        // of 0.5 s gives 8; one of 1.5 s gives 2.67, cut to 2. The floor of 0.01 avoids a division
        // by almost zero, and the bound on `graphs` ends the loop on a machine that stays fast.
        graphs *= std::clamp(static_cast<int>(4.0 / std::max(seconds, 0.01)), 2, 8);
    }
    RunResult r = on_a_terminal(dir, kOmvik + " build -j 1 db.txt");
    EXPECT_EQ(r.status, 0);
    // Redrawn in place, erased, then the summary (the terminal turns "\n" into "\r\n").
    const std::string summary = summary_pattern(static_cast<uint64_t>(graphs), dir.file("db.txt.index"));
    // The pattern asks for one or more redraws, each a carriage return, text with the word
    // "graphs" and ESC [ K, which erases the rest of the line. A bare return with the same erasure
    // must follow before the summary. The summary's own newline is taken off because the terminal
    // sends "\r\n".
    EXPECT_TRUE(matches_pattern(
        r.out, "(\r[^\r\n]*graphs[^\r\n]*\x1b\\[K)+\r\x1b\\[K" + summary.substr(0, summary.size() - 1) + "\r\n"))
        << r.out;

    // Quiet on a terminal: nothing at all, however long the work (here
    // standard input that arrives late).
    build_quietly(dir, "small.txt", kDatabase);
    write_file(dir.file("q.txt"), kCarbonOxygen);
    // The records go to a file through -o, so whatever appears in `out` would be progress or a
    // message, and it has to be empty.
    RunResult quiet = on_a_terminal(dir, "(sleep 1.2; cat q.txt) | " + kOmvik + " query -q small.txt - -o out.tsv");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
}

TEST(Progress, IsForcedByProgressButNeverWithQuiet) {
    TempDir dir;
    build_quietly(dir, "db.txt", kDatabase);
    write_file(dir.file("q.txt"), kCarbonOxygen);
    // Standard input that arrives late makes the work outlast the quiet first second.
    RunResult forced = run_in(dir.path(), "(sleep 1.2; cat q.txt) | " + kOmvik + " query --progress db.txt -");
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.out, kCarbonOxygenMatches);
    // Standard error isn't a terminal here, so the drawing is due to --progress alone. The pattern
    // covers the whole stream and ends with the erasure, so no other message may appear and the
    // line must be cleared at the end.
    EXPECT_TRUE(matches_pattern(forced.err, "(\r[^\r\n]*\x1b\\[K)+\r\x1b\\[K")) << forced.err;

    // The input arrives just as late as above, so progress would have had time to appear; --quiet
    // must win over --progress.
    RunResult quiet = run_in(dir.path(), "(sleep 1.2; cat q.txt) | " + kOmvik + " query --progress --quiet db.txt -");
    EXPECT_EQ(quiet.out, kCarbonOxygenMatches);
    EXPECT_EQ(quiet.err, "");
}

TEST(QueryCommand, EndsQuietlyWhenItsReaderGoesAway) {
    TempDir dir;
    // 151,200 matches, megabytes of records: far more than a pipe holds.
    build_quietly(dir, "clique.txt", same_label_graph("clique", 10, clique_edges(10)));
    // A path of 6 nodes has 10 * 9 * 8 * 7 * 6 * 5 = 151,200 mappings into a clique of 10.
    write_file(dir.file("path.txt"), same_label_graph("path", 6, path_edges(6)));
    // head ends after one line, and omvik's later writes then meet a closed pipe. With pipefail
    // the pipeline's status shows a failure of omvik that head's own success would otherwise hide;
    // bash is named because a plain sh may not know that option.
    RunResult r =
        run_in(dir.path(), "bash -c " + quoted("set -o pipefail; " + kOmvik + " query clique.txt path.txt | head -1"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0\t0\t0:0 1:1 2:2 3:3 4:4 5:5\n");
    EXPECT_EQ(r.err, "");
}

}  // namespace
