// omvik_console_nodesets run as a program on small database files.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using testing_support::Bytes;
using testing_support::escaped;
using testing_support::files_in;
using testing_support::kBuildFailure;
using testing_support::kQueryFailure;
using testing_support::kSeconds;
using testing_support::kTooFewParameters;
using testing_support::kUsage;
using testing_support::read_file;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

// Runs the node-set console on small files and compares the index it writes byte for byte with one
// assembled by hand. index_start writes the label dictionary, then record appends the tree's nodes
// one after another, and the finished bytes go into a table of cases. A second table covers
// command lines, checking the printed text and which files exist afterwards. The closing tests
// cover an index path that cannot be replaced and one that already holds a file.
const std::string kProgram = OMVIK_CONSOLE_NODESETS;
// A pattern rather than plain text, because the time differs between runs; it must therefore not
// be passed through escaped.
const std::string kDoneLine = std::string("Done: ") + kSeconds + "\n";

// The arguments are pasted into a shell command, so quotes in them work as in a shell and an empty
// string runs the program with no argument.
RunResult run(const TempDir& dir, const std::string& arguments) {
    return testing_support::run_in(dir.path().string(), kProgram + " " + arguments);
}

// The pattern has to cover the whole text, so unexpected extra output fails. Fixed texts go
// through escaped first.
bool matches(const std::string& text, const std::string& pattern) { return std::regex_match(text, std::regex(pattern)); }

// One graph entry of a node-set record: graph number, count, bit count and bytes.
struct Entry {
    int32_t graph;
    int32_t count;
    uint64_t nbits;
    std::string bits;
};

// Label, child count, then the entries.
Bytes& record(Bytes& out, int32_t label, uint64_t children, std::initializer_list<Entry> entries) {
    // The order and widths are the file format: a 32-bit label, a 64-bit child count and a 64-bit
    // entry count. The children are not nested here; the caller must append exactly `children`
    // subtrees next, depth first.
    out.i32(label).u64(children).u64(entries.size());
    for (const Entry& entry : entries) out.i32(entry.graph).i32(entry.count).u64(entry.nbits).text(entry.bits);
    return out;
}

// The dictionary section for labels given in text order, and the reserved word.
Bytes index_start(std::initializer_list<std::pair<std::string, int32_t>> labels) {
    Bytes out;
    out.u64(labels.size());
    // Labels are written in the order given, so the caller must list them sorted by text, whatever
    // their ids.
    for (const auto& [text, id] : labels) out.label(text, id);
    out.u64(0);
    return out;
}

// Start-node sets are filled from the highest bit of each byte: node 0 is 0x80, node 1 is 0x40,
// node 2 is 0x20. An entry's bit count is its highest start node plus one, so node 1 alone needs 2
// bits.
const std::string kBit0 = "\x80";
const std::string kBit1 = "\x40";
const std::string kBit2 = "\x20";

struct Build {
    const char* name;
    // An absent value differs from an empty string: the first leaves db.txt out, the second
    // creates an empty file.
    std::optional<std::string> database;  // none: no such file
    std::string index;
    std::string error = "";                // all of standard error
};

void PrintTo(const Build& value, std::ostream* out) { *out << value.name; }

// In each expected index the first record is the root, with label 0 and no entries. That 0 is not
// a reference to the label with id 0, which gets its own record below the root.
std::vector<Build> builds() {
    std::vector<Build> cases;
    {
        // The A-B example: each path once, from the end it starts at.
        Bytes index = index_start({{"A", 0}, {"B", 1}});
        record(index, 0, 2, {});
        record(index, 0, 1, {{0, 1, 1, kBit0}});
        // The path A-B starting at node 0. Its reverse, B-A from node 1, is the last record, so
        // the edge appears once under each end.
        record(index, 1, 0, {{0, 1, 1, kBit0}});
        record(index, 1, 1, {{0, 1, 2, kBit1}});
        record(index, 0, 0, {{0, 1, 2, kBit1}});
        // Spread over several lines here and written on one line in other cases: line breaks and
        // spaces separate the fields equally.
        cases.push_back({"OneEdge", "#g\n2\nA B\n1\n0 1\n", index});
    }
    {
        // From each corner the triangle gives exactly three reports.
        Bytes index = index_start({{"K", 0}, {"L", 1}, {"M", 2}});
        record(index, 0, 3, {});
        record(index, 0, 1, {{0, 1, 1, kBit0}});
        record(index, 1, 1, {{0, 1, 1, kBit0}});
        record(index, 2, 0, {{0, 1, 1, kBit0}});
        record(index, 1, 1, {{0, 1, 2, kBit1}});
        record(index, 0, 1, {{0, 1, 2, kBit1}});
        record(index, 2, 0, {{0, 1, 2, kBit1}});
        // From M, node 2, the expected path goes to K and then L, although the edge to L comes
        // first in the text: the lower-numbered neighbour is taken first. L is then already
        // reached, so there is no separate M-L path.
        record(index, 2, 1, {{0, 1, 3, kBit2}});
        record(index, 0, 1, {{0, 1, 3, kBit2}});
        record(index, 1, 0, {{0, 1, 3, kBit2}});
        cases.push_back({"Triangle", "#t 3 K L M 3 0 1 1 2 2 0", index});
    }
    {
        // Only node 12 carries X: its record holds 13 bits in 2 bytes.
        Bytes index = index_start({{"X", 1}, {"Y", 0}});
        record(index, 0, 2, {});
        // Nodes 0 to 11 carry Y: twelve occurrences and twelve set bits, eight in the first byte
        // and four in the high half of the second.
        record(index, 0, 0, {{0, 12, 12, "\xff\xf0"}});
        // Node 12 falls in byte 1 (12 / 8) at bit 4 from the top, 0x80 >> 4 = 0x08. The length 2
        // is needed because the string would otherwise end at its leading zero byte.
        record(index, 1, 0, {{0, 1, 13, std::string("\x00\x08", 2)}});
        cases.push_back({"StartNode12", "#g 13 Y Y Y Y Y Y Y Y Y Y Y Y X 0\n", index});
    }
    {
        // Edge-less graphs between others, and two graphs of equal content
        // (numbers 1 and 3) with equal entries.
        Bytes index = index_start({{"C", 1}, {"Cl", 3}, {"Na", 0}, {"O", 2}});
        // Ids follow first appearance in the file (Na 0, C 1, O 2, Cl 3), while the dictionary is
        // in text order. Sibling records follow the ids, so Cl comes last in the tree but second
        // here.
        record(index, 0, 4, {});
        record(index, 0, 0, {{0, 1, 1, kBit0}});
        record(index, 1, 1, {{1, 1, 1, kBit0}, {3, 1, 1, kBit0}});
        record(index, 2, 0, {{1, 1, 1, kBit0}, {3, 1, 1, kBit0}});
        record(index, 2, 1, {{1, 1, 2, kBit1}, {3, 1, 2, kBit1}});
        record(index, 1, 0, {{1, 1, 2, kBit1}, {3, 1, 2, kBit1}});
        record(index, 3, 0, {{2, 1, 1, kBit0}});
        cases.push_back({"SeveralGraphs", "#a 1 Na 0\n#b 2 C O 1 0 1\n#c 1 Cl 0\n#d 2 C O 1 1 0\n", index});
    }
    {
        // Edges to -3 and to 2147483647, numbers no node of the graph has:
        // those ends (label -1) are walked and counted, marked as reached
        // so the traversal ends, and set no start-node bit.
        Bytes index = index_start({{"A", 0}});
        record(index, 0, 2, {});
        // Label -1 sorts before 0, so this branch comes first. Both undeclared ends start a path
        // and are counted, giving 2, but neither can set a bit, so the set has 0 bits and no
        // bytes.
        record(index, -1, 1, {{0, 2, 0, ""}});
        record(index, 0, 1, {{0, 2, 0, ""}});
        record(index, -1, 0, {{0, 2, 0, ""}});
        record(index, 0, 1, {{0, 1, 1, kBit0}});
        // Two paths from node 0, one to each undeclared end, share this record: the count is 2,
        // but the single start node sets only one bit.
        record(index, -1, 0, {{0, 2, 1, kBit0}});
        cases.push_back({"EdgesToUndeclaredNodes", "#v 1 A 2 0 -3 0 2147483647\n", index});
    }
    // Two empty 64-bit words, then a root without children or entries: 8 + 8 + 4 + 8 + 8 = 36 zero
    // bytes, the same index that a missing database gives.
    cases.push_back({"EmptyDatabase", "", Bytes().u64(0).u64(0).i32(0).u64(0).u64(0)});
    cases.push_back({"MissingDatabase", std::nullopt, std::string(36, '\0'),
                     "Error reading database 'db.txt': cannot open it (No such file or directory); the index holds no "
                     "graphs\n"});
    {
        // Reading that stops keeps the graphs before it.
        Bytes index = index_start({{"A", 0}});
        record(index, 0, 1, {});
        record(index, 0, 0, {{0, 1, 1, kBit0}});
        // The second graph starts with B instead of #. The label B must not reach the dictionary,
        // which lists only A.
        cases.push_back({"StopsAtAGraphWithoutHeader", "#a 1 A 0\nB 1 A 0\n", index,
                         "Error reading database 'db.txt': reading stopped at graph 1 (no header); graphs from 1 on are "
                         "not in the index\n"});
    }
    return cases;
}

class NodesetBuild : public ::testing::TestWithParam<Build> {};

TEST_P(NodesetBuild, WritesTheNodeSetIndexAndTheDoneLine) {
    const Build& build = GetParam();
    TempDir dir;
    if (build.database) write_file(dir.file("db.txt"), *build.database);
    RunResult result = run(dir, "1 -b db.txt");
    // Holds for the failing cases too: a missing or cut-short database still ends with status 0
    // and the done line, and only standard error differs.
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(matches(result.out, kDoneLine)) << result.out;
    EXPECT_EQ(result.err, build.error);
    EXPECT_EQ(read_file(dir.file("db.txt.index")), build.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, NodesetBuild, ::testing::ValuesIn(builds()),
                         [](const ::testing::TestParamInfo<Build>& test) { return std::string(test.param.name); });

struct CommandLine {
    const char* name;
    const char* arguments;
    // Matched against all of standard output, so fixed texts are escaped while kDoneLine is used
    // as it is.
    std::string output;  // a pattern
    bool writes_index;
};

void PrintTo(const CommandLine& value, std::ostream* out) { *out << value.name; }

// Without arguments the program prints its own short text; other malformed lines print the usage.
// The thread count is not checked for being a number, so "x" still builds, and the quotes in "'
// +8'" keep the space inside a single argument.
std::vector<CommandLine> command_lines() {
    const std::string usage = escaped(kUsage);
    return {
        {"NoArgument", "", escaped(kTooFewParameters), false},
        {"ThreadCountAlone", "1", usage, false},
        {"NoThreadCount", "-b db.txt", usage, false},
        {"BuildWithoutFile", "1 -b", usage, false},
        {"BuildWithTwoFiles", "1 -b db.txt q.txt", usage, false},
        {"UpperCaseMode", "1 -B db.txt", usage, false},
        {"FindWithOneFile", "1 -f db.txt", usage, false},
        {"Find", "1 -f db.txt q.txt", escaped(kQueryFailure), false},
        {"Build", "1 -b db.txt", kDoneLine, true},
        {"ThreadCountThatIsNoNumber", "x -b db.txt", kDoneLine, true},
        {"ThreadCountWithSpaceAndSign", "' +8' -b db.txt", kDoneLine, true},
    };
}

class NodesetCommandLine : public ::testing::TestWithParam<CommandLine> {};

TEST_P(NodesetCommandLine, PrintsItsTextAndTouchesOnlyTheIndex) {
    const CommandLine& command = GetParam();
    TempDir dir;
    write_file(dir.file("db.txt"), "#g 1 A 0\n");
    write_file(dir.file("q.txt"), "#q 1 A 0\n");
    RunResult result = run(dir, command.arguments);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(matches(result.out, command.output)) << result.out;
    EXPECT_EQ(result.err, "");
    std::vector<std::string> expected_files{"db.txt", "q.txt"};
    if (command.writes_index) expected_files = {"db.txt", "db.txt.index", "q.txt"};
    // Compares the complete listing, so a left-over temporary file or an unexpected matches file
    // fails the test as well.
    EXPECT_EQ(files_in(dir.path()), expected_files);
    EXPECT_EQ(read_file(dir.file("db.txt")), "#g 1 A 0\n");
    EXPECT_EQ(read_file(dir.file("q.txt")), "#q 1 A 0\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, NodesetCommandLine, ::testing::ValuesIn(command_lines()),
                         [](const ::testing::TestParamInfo<CommandLine>& test) { return std::string(test.param.name); });

TEST(NodesetBuildFailures, AnIndexThatCannotBeWrittenFailsTheBuild) {
    TempDir dir;
    write_file(dir.file("db.txt"), "#a 1 A 0\n");
    // A regular file cannot be renamed onto a directory, so the build does all its work and fails
    // only at the last step. This is why the done line is expected before the failure text.
    std::filesystem::create_directory(dir.file("db.txt.index"));
    RunResult result = run(dir, "1 -b db.txt");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(matches(result.out, kDoneLine + escaped(kBuildFailure))) << result.out;
    EXPECT_EQ(result.err,
              "Error writing index 'db.txt.index': cannot rename the temporary file onto it (Is a directory); no index "
              "was written and any earlier index file is left untouched\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("db.txt.index")));
    // The exact listing also shows that the temporary file was removed after the failed rename.
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"db.txt", "db.txt.index"}));
}

TEST(NodesetBuildFailures, AnEarlierIndexIsReplacedNotAppendedTo) {
    TempDir dir;
    write_file(dir.file("db.txt"), "");
    // Longer than the 36 bytes of an empty index on purpose: appending would leave 136 bytes, and
    // overwriting without cutting the file would leave 64 of the old ones at the end.
    write_file(dir.file("db.txt.index"), std::string(100, 'x'));
    run(dir, "1 -b db.txt");
    EXPECT_EQ(read_file(dir.file("db.txt.index")), std::string(36, '\0'));
}

}  // namespace
