// The database text reader and the numbers it reads.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>

#include "engine/reader/c_number.h"
#include "engine/reader/graph_reader.h"
#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

TEST(CNumber, ReadsExactlyAsTheCLibraryDoes) {
    // Besides signs, blanks and trailing text, the list sits on both sides of the int and 64-bit
    // limits. Long runs of leading zeros are included because the number of digits alone does not
    // tell whether a value overflows.
    const char* cases[] = {"0", "12", "-7", "+5", "12x", "x12", "", "-", "+", " \t\v\f\r\n42", "007", "-0",
                           "2147483647", "2147483648", "-2147483649", "4294967297", "99999999999999999999",
                           "-99999999999999999999", "9223372036854775807", "9223372036854775808",
                           "-9223372036854775808", "-9223372036854775809", "18446744073709551617", "1e5", "0x1A",
                           "+-3", "--3", " +12 3", "999999999999999999", "-999999999999999999",
                           "000000000000000000012", "0000000000000000009223372036854775808",
                           "-0000000000000000009223372036854775809", "12345678901234567890123"};
    for (const char* text : cases) EXPECT_EQ(omvik::parse_c_int(text), std::atoi(text)) << '"' << text << '"';
    // The number is first read as a 64-bit value and then cut to its low 32 bits. 4294967297 is
    // 2^32 + 1 and leaves 1. Twenty nines exceed 64 bits, stop at the largest value, and its low
    // 32 bits are all ones, hence -1.
    EXPECT_EQ(omvik::parse_c_int("4294967297"), 1);
    EXPECT_EQ(omvik::parse_c_int("99999999999999999999"), -1);
}

TEST(CNumber, AgreesWithTheCLibraryOnRandomText) {
    std::mt19937 random(20261222);
    // Digits prevail, so that long numbers come up, and up to 23 characters are enough to pass the
    // 64-bit range. No character is a null, which would end the text early for atoi alone.
    const std::string alphabet = "0123456789+- \t\nx9";
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        ASSERT_EQ(omvik::parse_c_int(text), std::atoi(text.c_str())) << "seed 20261222, text \"" << text << '"';
    }
}

// Reads a whole text through one reader; each graph as "label,label|a-b,..".
struct ReadAll {
    // Each graph is in the form describe_graph gives it, for example "0=C 1=O | 0>1 1>0".
    std::vector<std::string> graphs;
    omvik::ReadStop stop = omvik::ReadStop::none;
    int32_t next_graph = 0;
    // Number of the graph that the end of the file cut short, or -1 if there was none.
    int32_t cut_short = -1;
};

std::string describe_graph(const MstlGraph& graph, const LabelMap& labels) {
    // The dictionary maps text to id, so it is turned round here to print label texts. A negative
    // label marks a node that was never declared and prints as a question mark. Edges are printed
    // once for each stored direction, so one undirected edge appears as 0>1 and 1>0.
    std::map<int, std::string> names;
    for (auto& [text, id] : labels.ids) names[id] = text;
    std::string out;
    for (auto& [number, node] : graph.nodes) out += std::to_string(number) + "=" + (node.label < 0 ? "?" : names[node.label]) + " ";
    out += "|";
    for (auto& [number, node] : graph.nodes)
        for (int to : node.out_neigh) out += " " + std::to_string(number) + ">" + std::to_string(to);
    return out;
}

ReadAll read_all(const std::string& text) {
    TempDir dir;
    write_file(dir.file("db.txt"), text);
    std::ifstream in(dir.file("db.txt"));
    LabelMap labels;
    GraphReader_gff reader(labels, in);
    ReadAll result;
    for (;;) {
        // A fresh graph for each read, numbered with next_graph before the read moves that on. The
        // loop ends at the first refusal, and only then do the stop reason and the cut-short
        // number describe the whole text.
        MstlGraph graph(reader.next_graph);
        if (!reader.readGraph(&graph)) break;
        result.graphs.push_back(describe_graph(graph, labels));
    }
    result.stop = reader.last_stop();
    result.next_graph = reader.next_graph;
    result.cut_short = reader.cut_short_graph();
    return result;
}

TEST(GraphReader, ReadsGraphsWhateverTheLineBreaks) {
    // The same graph with one token to a line, all on one line without a final newline, and with
    // mixed blanks including a carriage return and a vertical tab.
    for (const char* text : {"#g0\n3\nC\nO\nC\n2\n0\n1\n1\n2\n", "#g0 3 C O C 2 0 1 1 2", "  #g0 3\tC O\r\nC 2 0 1\v1 2  \n"}) {
        ReadAll all = read_all(text);
        ASSERT_EQ(all.graphs.size(), 1u) << text;
        EXPECT_EQ(all.graphs[0], "0=C 1=O 2=C | 0>1 1>0 1>2 2>1");
        // Where the text ends directly after its last token, reading that token already runs into
        // the end of the file, and the next read finds the stream unusable. With a blank behind
        // the token, the next read looks for a header and ends cleanly.
        EXPECT_EQ(all.stop, text[std::string(text).size() - 1] == '2' ? omvik::ReadStop::stream_unusable : omvik::ReadStop::clean_end);
        EXPECT_EQ(all.cut_short, -1);
    }
}

TEST(GraphReader, GraphsWithoutEdgesEndAfterTheirEdgeCount) {
    // The header of the next graph comes right after a 0, with no edge tokens between. The final 0
    // touches the end of the file, yet graph 2 is complete, because no edges were promised.
    ReadAll all = read_all("#a 1 Na 0 #b 2 C O 1 0 1 #c 1 Cl 0");
    ASSERT_EQ(all.graphs.size(), 3u);
    EXPECT_EQ(all.graphs[0], "0=Na |");
    EXPECT_EQ(all.graphs[1], "0=C 1=O | 0>1 1>0");
    EXPECT_EQ(all.graphs[2], "0=Cl |");
    EXPECT_EQ(all.cut_short, -1);
    // A negative or non-numeric edge count ends the graph the same way.
    EXPECT_EQ(read_all("#a 1 X -4 #b 1 Y zz #c 1 Z 0\n").graphs.size(), 3u);
}

TEST(GraphReader, StopsAtTheFirstGraphItCannotRead) {
    // The text abc reads as the number 0 and so stops like a real 0. In the cases with two graphs
    // after the first, the later valid one is not reached: reading does not resume behind a bad
    // graph. Both data_ended cases have a blank after the last token, and their partial graph is
    // dropped.
    struct Case {
        const char* text;
        size_t graphs;
        omvik::ReadStop stop;
    } cases[] = {
        {"", 0, omvik::ReadStop::clean_end},
        {" \n\t ", 0, omvik::ReadStop::clean_end},
        {"#a 1 X 0 oops 1 Y 0", 1, omvik::ReadStop::no_header},
        {"#a 1 X 0 #b 0 #c 1 Y 0", 1, omvik::ReadStop::zero_node_count},
        {"#a 1 X 0 #b abc Y 0", 1, omvik::ReadStop::zero_node_count},
        {"#a 1 X 0 #b 2 Y Z 1 0 \n", 1, omvik::ReadStop::data_ended},
        {"#a 1 X 0 #b 3 Y\n", 1, omvik::ReadStop::data_ended},
    };
    for (const Case& c : cases) {
        ReadAll all = read_all(c.text);
        EXPECT_EQ(all.graphs.size(), c.graphs) << c.text;
        EXPECT_EQ(all.stop, c.stop) << c.text;
        // A graph that could not be read uses up no number.
        EXPECT_EQ(all.next_graph, static_cast<int32_t>(c.graphs)) << c.text;
    }
}

TEST(GraphReader, ReturnsAGraphCutShortRightAtTheEndOfTheFile) {
    // The labels read so far form the graph when the file ends just after one.
    ReadAll labels_only = read_all("#a 3 C O");
    ASSERT_EQ(labels_only.graphs.size(), 1u);
    // The file ends directly after the label O, so the two labels are kept although three were
    // announced. With a newline behind the last label, the same shortage ends as data_ended and
    // yields no graph.
    EXPECT_EQ(labels_only.graphs[0], "0=C 1=O |");
    EXPECT_EQ(labels_only.cut_short, 0);
    // Only complete edge pairs are kept.
    ReadAll half_edge = read_all("#a 1 X 0 #b 2 C O 2 0 1 1");
    ASSERT_EQ(half_edge.graphs.size(), 2u);
    // Two edges were announced, but the tokens are 0 1 and a lone 1. The first pair is kept and
    // the odd end dropped.
    EXPECT_EQ(half_edge.graphs[1], "0=C 1=O | 0>1 1>0");
    EXPECT_EQ(half_edge.cut_short, 1);
    // A positive edge count as the very last token is cut short; a zero one is complete.
    EXPECT_EQ(read_all("#a 2 C O 1").cut_short, 0);
    EXPECT_EQ(read_all("#a 2 C O 0").cut_short, -1);
}

TEST(GraphReader, ReadsOddHeadersCountsAndLabels) {
    // "#" alone is a header; a negative node count reads one label.
    EXPECT_EQ(read_all("# 2 C O 1 0 1").graphs.at(0), "0=C 1=O | 0>1 1>0");
    // After the single label C, the 1 is the edge count and 0 0 a self-loop. The loop is inserted
    // in both directions, which are the same edge, so it shows once.
    EXPECT_EQ(read_all("#n -3 C 1 0 0").graphs.at(0), "0=C | 0>0");
    // Labels are case-sensitive text, numbers included.
    ReadAll labels = read_all("#x 3 c C 6 0");
    // Position decides what a token is: the 6 is the third of three labels, and the 0 behind it is
    // the edge count.
    EXPECT_EQ(labels.graphs.at(0), "0=c 1=C 2=6 |");
    // An edge to an undeclared node creates it without a label.
    EXPECT_EQ(read_all("#u 1 A 1 0 5").graphs.at(0), "0=A 5=? | 0>5 5>0");
}

TEST(GraphReader, ReadsTokensThatStraddleBlocks) {
    std::string text;
    // The text comes to about 130,000 bytes, so it runs well past a 64 KiB block. The dictionary
    // stays small, with seven numbered labels and Carbon.
    for (int g = 0; g < 4000; ++g) text += "#graph" + std::to_string(g) + " 2 Label" + std::to_string(g % 7) + " Carbon 1 0 1\n";
    ReadAll all = read_all(text);
    ASSERT_EQ(all.graphs.size(), 4000u);
    EXPECT_EQ(all.stop, omvik::ReadStop::clean_end);
}

TEST(GraphReader, KnowsWhereEveryHeaderAndTheStopBegin) {
    // Labels sized so that the second header straddles the first 64 KiB
    // block boundary and the stray token the second.
    const std::string text = "#g0\n1 " + std::string(65525, 'a') + " 0\n" +  // 65534 bytes
                             "#g1\n1 " + std::string(65524, 'b') + " 0\n" +  // up to 131067
                             "\n  stray" + std::string(10, 'c') + "\n";      // stray at 131070
    TempDir dir;
    write_file(dir.file("db.txt"), text);
    std::ifstream in(dir.file("db.txt"));
    LabelMap labels;
    GraphReader_gff reader(labels, in);
    // The offset is that of the header's # sign, counted from the start of the file and not of the
    // current block.
    for (uint64_t expected : {0u, 65534u}) {
        MstlGraph graph(0);
        ASSERT_TRUE(reader.readGraph(&graph));
        EXPECT_EQ(reader.header_offset(), expected);
    }
    MstlGraph graph(0);
    EXPECT_FALSE(reader.readGraph(&graph));
    EXPECT_EQ(reader.last_stop(), omvik::ReadStop::no_header);
    // The blanks before the stray token are not part of it: the second graph ends at 131067, and a
    // newline and two spaces follow.
    EXPECT_EQ(reader.stop_offset(), 131070u);
    EXPECT_EQ(reader.stop_token(), "stray" + std::string(10, 'c'));
}

// Positions a fresh reader with the given calls: 'g' + number, or 'r'.
std::vector<std::string> positioned(const std::string& text, const std::vector<std::pair<char, int>>& calls) {
    TempDir dir;
    write_file(dir.file("db.txt"), text);
    std::ifstream in(dir.file("db.txt"));
    LabelMap labels;
    GraphReader_gff reader(labels, in);
    std::vector<std::string> results;
    // All calls go to one reader, so each starts where the one before left it. The number matters
    // only for 'g'. An "F" stands for a failed skip as well as for a failed read.
    for (auto [what, number] : calls) {
        if (what == 'g') {
            results.push_back(reader.gotoGraph(number) ? "T" : "F");
        } else {
            MstlGraph graph(0);
            results.push_back(reader.readGraph(&graph) ? describe_graph(graph, labels) : "F");
        }
    }
    return results;
}

TEST(GraphReader, GotoGraphSkipsForwardOnly) {
    const std::string db = "#a 1 Na 0 #b 2 C O 1 0 1 #c 1 Cl 0\n";
    using Calls = std::vector<std::pair<char, int>>;
    using Results = std::vector<std::string>;
    EXPECT_EQ(positioned(db, Calls{{'g', 0}, {'r', 0}}), (Results{"T", "0=Na |"}));
    EXPECT_EQ(positioned(db, Calls{{'g', 1}, {'r', 0}}), (Results{"T", "0=C 1=O | 0>1 1>0"}));
    EXPECT_EQ(positioned(db, Calls{{'g', 2}, {'r', 0}}), (Results{"T", "0=Cl |"}));
    // Graph 3 would start after the final newline: reaching it succeeds, reading it does not.
    EXPECT_EQ(positioned(db, Calls{{'g', 3}, {'r', 0}}), (Results{"T", "F"}));
    // Getting to graph 4 would mean skipping a graph 3, and there is none.
    EXPECT_EQ(positioned(db, Calls{{'g', 4}}), (Results{"F"}));
    // Going to the graph that is next anyway succeeds and moves nothing, so it can be repeated.
    // Once graph 1 is read, going back to 0 fails but does no harm: graph 2 can still be reached
    // and read.
    EXPECT_EQ(positioned(db, Calls{{'g', 1}, {'g', 1}, {'r', 0}, {'g', 0}, {'g', 2}, {'r', 0}}),
              (Results{"T", "T", "0=C 1=O | 0>1 1>0", "F", "T", "0=Cl |"}));
    EXPECT_EQ(positioned(db, Calls{{'r', 0}, {'g', 2}, {'r', 0}, {'r', 0}}), (Results{"0=Na |", "T", "0=Cl |", "F"}));
    // Without the final newline the last graph ends the data: no graph 3, and
    // graph 2 is reached only by reading.
    EXPECT_EQ(positioned("#a 1 X 1 0 0 #b 1 Y 0", Calls{{'g', 1}, {'r', 0}, {'g', 2}}), (Results{"T", "0=Y |", "F"}));
    // A huge edge count cannot overflow the skip.
    EXPECT_EQ(positioned("#a 1 X 2147483647 0 0\n", Calls{{'g', 1}}), (Results{"F"}));
    // Nothing has to be skipped to get to graph 0, so the first call succeeds even on empty data.
    // The failed read has then used up the stream, and the same call fails.
    EXPECT_EQ(positioned("", Calls{{'g', 0}, {'r', 0}, {'g', 0}}), (Results{"T", "F", "F"}));
}

TEST(GraphReader, ReadsNothingFromAStreamThatIsNotOpen) {
    std::ifstream closed;
    LabelMap labels;
    GraphReader_gff reader(labels, closed);
    MstlGraph graph(0);
    EXPECT_FALSE(reader.readGraph(&graph));
    // Unlike on an open but empty file, even graph 0 cannot be reached here.
    EXPECT_FALSE(reader.gotoGraph(0));
    EXPECT_EQ(reader.last_stop(), omvik::ReadStop::stream_unusable);
}

TEST(GraphModel, InsertNodeReplacesAndInsertEdgeCreatesEnds) {
    MstlGraph graph(0);
    graph.insertNode(7);
    graph.insertNode(8);
    graph.insertEdge(0, 1);
    graph.insertEdge(1, 0);
    // The form with two arguments takes the node number and then the label. It puts a new node in
    // place of the old one, whose outgoing edges are lost.
    graph.insertNode(1, 9);
    EXPECT_EQ(graph.nodes[1].label, 9);
    EXPECT_TRUE(graph.nodes[1].out_neigh.empty());
    EXPECT_EQ(graph.nodes[0].out_neigh.count(1), 1u);  // edges towards it stay
    graph.insertEdge(0, 4);
    EXPECT_EQ(graph.nodes[4].id, -1);
    EXPECT_EQ(graph.nodes[4].label, -1);
    // Nodes 0, 1 and 4 exist by now, so the new one gets their count, 3, as its number, and not
    // one past the largest.
    EXPECT_EQ(graph.insertNode(3).id, 3);  // numbered after the created node count
}

TEST(LabelMap, HandsOutIdsInOrderOfFirstAppearance) {
    LabelMap labels;
    EXPECT_EQ(labels.getLabel(std::string("C")), 0);
    EXPECT_EQ(labels.getLabel(std::string("c")), 1);
    EXPECT_EQ(labels.getLabel(std::string("C")), 0);
    labels.ids["Z"] = 7;  // a loaded dictionary need not be dense
    labels.ids["Y"] = 3;
    // The dictionary holds C, c, Z and Y, and the new text gets their number, 4, as its id. The
    // largest id in use, 7, plays no part.
    EXPECT_EQ(labels.getLabel(std::string("new")), 4);
}

}  // namespace
