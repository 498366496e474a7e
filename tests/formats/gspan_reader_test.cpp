// The gspan reader: what a graph becomes, every way a record can be bad
// (each with its message, and the reader going on at the next 't' line),
// and files that are not gspan.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/gspan_reader.h"
#include "tests/support/test_support.h"

namespace {

using omvik::GraphRecord;
using omvik::GspanReader;
using omvik::RecordProblem;
using testing_support::TempDir;

// One call of next(): a graph, a bad record or the end, as text.
struct Read {
    std::vector<std::string>
        items;  // "graph <name> <labels> | <edges>", "bad <record> <line> <name>: <what>", "end ..."
};

// Puts a graph on one line for comparing. The '|' is written even when no edge follows, so a graph
// without edges ends in " |".
std::string shown(const GraphRecord& graph) {
    std::string text = "graph " + graph.name;
    for (const std::string& label : graph.labels) text += " " + label;
    text += " |";
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
        text += " " + std::to_string(graph.edges[i].first) + "-" + std::to_string(graph.edges[i].second);
        // edge_labels is either empty, when no edge has a label, or as long as edges, with an
        // empty string for an edge without one. The first check must come before the indexing.
        if (!graph.edge_labels.empty() && !graph.edge_labels[i].empty()) text += ":" + graph.edge_labels[i];
    }
    return text;
}

// Reads the bytes through a real file until the reader stops, turning each result into one string,
// so that a test checks graphs, bad records and their order in a single comparison.
std::vector<std::string> read_all(const std::string& bytes) {
    TempDir dir;
    const std::string path = dir.file("set.gspan");
    testing_support::write_file(path, bytes);
    omvik::ByteInput input;
    EXPECT_TRUE(input.open(path));
    omvik::FileLines lines(input);
    GspanReader reader(lines);
    std::vector<std::string> items;
    // The same graph and problem are handed to every call, so anything next() failed to clear from
    // an earlier record would show up in a later item.
    GraphRecord graph;
    RecordProblem problem;
    for (;;) {
        switch (reader.next(graph, problem)) {
            // "continue" goes round the for loop for another record, while "break" only leaves the
            // switch and falls through to the return. A new result that ends the reading must
            // therefore use "break".
            case GspanReader::Next::graph: items.push_back(shown(graph)); continue;
            case GspanReader::Next::bad_record:
                items.push_back("bad " + std::to_string(problem.record) + " line " + std::to_string(problem.line) +
                                " " + problem.name + ": " + problem.what);
                continue;
            case GspanReader::Next::end: items.push_back("end"); break;
            case GspanReader::Next::not_gspan:
                items.push_back("not gspan, line " + std::to_string(problem.line) + ": " + problem.what);
                break;
            case GspanReader::Next::failed: items.push_back("failed"); break;
        }
        return items;
    }
}

using Items = std::vector<std::string>;

// Edge 1-2 is first given without a label and takes 3 from the later "e 2 1 3"; 0-1 keeps its 1
// when "e 0 1" comes again without one.
TEST(GspanReader, ReadsGraphsKeepingEachEdgeOnceWithItsLabel) {
    // An edge written again, either way round, unlabelled or with its label, is the same edge.
    EXPECT_EQ(read_all("t # 0\nv 0 C\nv 1 O\nv 2 N\ne 0 1 1\ne 1 0 1\ne 1 2\ne 2 2 a b\ne 2 1 3\ne 0 1\n"
                       "t # mol-7\nv 0 S\nt # plain\nv 0 C\nv 1 C\ne 0 1\n"),
              (Items{"graph 0 C O N | 0-1:1 1-2:3 2-2:a%20b", "graph mol-7 S |", "graph plain C C | 0-1", "end"}));
}

TEST(GspanReader, TakesBlankLinesCarriageReturnsAndTheEndLine) {
    // Reading stops for good at "t # -1": the graph "after" is not reported, not even as a bad
    // record.
    EXPECT_EQ(read_all("\n  \r\nt # a\r\n\nv 0 C\r\n\r\nt # -1\nt # after\nv 0 X\n"), (Items{"graph a C |", "end"}));
}

TEST(GspanReader, KeepsTokensAsTheyAreAndEscapesWhitespaceWithinARestOfLine) {
    // '%' stays: the tokens are the text format's own.
    EXPECT_EQ(read_all("t # 12 extra  words\nv 0 Na Cl\nv 1 100%\nv 2 #x\n"),
              (Items{"graph 12%20extra%20%20words Na%20Cl 100% #x |", "end"}));
}

TEST(GspanReader, NamesAGraphWithoutIdByItsPosition) {
    // Positions count from 0, so the second graph is named 1.
    EXPECT_EQ(read_all("t # a\nv 0 C\nt #\nv 0 C\n"), (Items{"graph a C |", "graph 1 C |", "end"}));
}

TEST(GspanReader, ReadsAnEmptyFileAsNoGraphs) {
    // No first line at all is an empty set and not a wrong format, so the result is "end".
    EXPECT_EQ(read_all(""), (Items{"end"}));
    EXPECT_EQ(read_all("\n\n"), (Items{"end"}));
}

TEST(GspanReader, SaysEachBadRecordAndGoesOnAtTheNextGraph) {
    struct Case {
        std::string record;  // the bad record, after "t # bad\n"
        std::string item;
    };
    const Case cases[] = {
        {"v 0\n", "bad 2 line 4 bad: the 'v' line of node 0 has no label"},
        {"v 1 C\n", "bad 2 line 4 bad: a 'v' line must declare node 0, found '1'"},
        {"v 0 C\nv 0 C\n", "bad 2 line 5 bad: a 'v' line must declare node 1, found '0'"},
        {"v 0 C\nv x C\n", "bad 2 line 5 bad: a 'v' line must declare node 1, found 'x'"},
        {"v 0 C\nv +1 C\n", "bad 2 line 5 bad: a 'v' line must declare node 1, found '+1'"},
        {"v 0 C\ne 0 1 0\n", "bad 2 line 5 bad: an 'e' line names node 1, which no 'v' line before it declares"},
        {"v 0 C\ne 0\n", "bad 2 line 5 bad: an 'e' line needs two node numbers, found none"},
        {"v 0 C\ne 0 -1 0\n", "bad 2 line 5 bad: an 'e' line needs two node numbers, found '-1'"},
        // An edge before the node it names.
        {"v 0 C\ne 0 1 0\nv 1 C\n", "bad 2 line 5 bad: an 'e' line names node 1, which no 'v' line before it declares"},
        {"v 0 C\nx 1 2\n", "bad 2 line 5 bad: expected a 'v' or an 'e' line, found 'x'"},
        {"", "bad 2 line 3 bad: has no node (no 'v' line)"},
        {"e 0 0\n", "bad 2 line 4 bad: an 'e' line names node 0, which no 'v' line before it declares"},
        {"v 0 C\nv 1 C\ne 0 1 1\ne 1 0 2\n", "bad 2 line 7 bad: edge 0 1 is given two labels, '1' and '2'"},
    };
    for (const Case& c : cases) {
        // The graph after the bad one must come out whole, which shows that the rest of the bad
        // record is passed over and nothing of it leaks into the next.
        EXPECT_EQ(read_all("t # good\nv 0 C\nt # bad\n" + c.record + "t # next\nv 0 N\n"),
                  (Items{"graph good C |", c.item, "graph next N |", "end"}))
            << c.record;
    }
}

TEST(GspanReader, SaysARecordWhoseFirstLineIsNotTHash) {
    // A first token 't' is enough to take the file as gspan, so only this record is bad, and its
    // "v 0 C" is dropped with it. With no id to use, its name is its position, 0.
    EXPECT_EQ(read_all("t 5\nv 0 C\nt # ok\nv 0 C\n"),
              (Items{"bad 1 line 1 0: expected 't # <id>', found '5'", "graph ok C |", "end"}));
}

TEST(GspanReader, RefusesAFileThatDoesNotBeginWithAGraph) {
    EXPECT_EQ(read_all("\nv 0 C\nt # 0\n"), (Items{"not gspan, line 2: expected a first line 't # <id>', found 'v'"}));
    EXPECT_EQ(read_all("#mol 1 C 0\n"), (Items{"not gspan, line 1: expected a first line 't # <id>', found '#mol'"}));
}

}  // namespace
