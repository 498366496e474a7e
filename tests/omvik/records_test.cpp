// omvik query --records run as a program: the hits of each format written
// as they stand in the database's file, a file of that format again; an SD
// file's hits read back by RDKit as the graphs --graphs names; conversions
// whose record ranges are missing or replaced found stale; and the records
// of a manifest, of -j and of --limit as those of --graphs.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_omvik.h"
#include "tests/support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

#ifdef OMVIK_HAVE_CHEM
// Set at compile time. Cases and tests that convert SMILES or SD files are skipped where this is
// false; the gspan and text graph ones run either way.
constexpr bool kHaveChem = true;
#else
constexpr bool kHaveChem = false;
#endif

// Two data fields, one of two lines, and a coordinate of "-0.0000": details that a record printed
// anew from a parsed molecule could lose, where a copy of its bytes keeps them.
const char* const kEthanolRecord =
    "ethanol\n"
    "     RDKit          2D\n"
    "\n"
    "  3  2  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.5981   -0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n"
    "  2  3  1  0\n"
    "M  END\n"
    "> <ID>\n"
    "E-1\n"
    "\n"
    "> <note>\n"
    "first line\n"
    "second line\n"
    "\n"
    "$$$$\n";

// Only hydrogens: no graph, so the graphs after it are numbered one less
// than their records.
const char* const kHydrogenRecord =
    "hydrogen\n"
    "     RDKit          2D\n"
    "\n"
    "  2  1  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.7500    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n"
    "M  END\n"
    "$$$$\n";

// No oxygen, so the C-O query passes over it: the hits on either side of it have to be cut out of
// the file separately.
const char* const kMethaneRecord =
    "methane\n"
    "     RDKit          2D\n"
    "\n"
    "  1  0  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "M  END\n"
    "> <ID>\n"
    "M-3\n"
    "\n"
    "$$$$\n";

// The last record, its "$$$$" without a newline.
const char* const kFormamideRecord =
    "formamide\n"
    "     RDKit          2D\n"
    "\n"
    "  3  2  0  0  0  0  0  0  0  0999 V2000\n"
    "    1.2990    0.7500    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -1.2990    0.7500    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n"
    "  2  3  2  0\n"
    "M  END\n"
    "> <ID>\n"
    "F-4\n"
    "\n"
    "$$$$";

// One database and the answer expected of it: `bytes` go into `file`, `options` complete the
// command line, and `records` is the whole standard output, compared byte for byte.
struct FormatCase {
    const char* what;
    const char* file;  // a name ending in ".gz" is written gzipped
    std::string bytes;
    // "q.txt" here names the C-O query graph that the test writes for every case.
    const char* options;  // the queries and any other option
    std::string records;
    // The exit status: 0 where some graph matches, 1 where none does.
    int status;
    bool needs_chem;
};

// In the SD case the hydrogen record makes no graph, so ethanol, methane and formamide are graphs
// 0, 1 and 2 but records 0, 1 and 3. A range looked up by graph number among all records would
// give methane for formamide. Formamide's C=O is a double bond, which "CO" matches there because
// of --bond-label none. A last record without a newline is given one, as the "\n" after
// kFormamideRecord shows.
const std::vector<FormatCase> kFormatCases = {
    {"SD records with their data fields, one skipped before them, the last without a newline", "mols.sdf",
     std::string(kEthanolRecord) + kHydrogenRecord + kMethaneRecord + kFormamideRecord, "--smiles CO --bond-label none",
     std::string(kEthanolRecord) + kFormamideRecord + "\n", 0, true},
    // A graph both queries match is written once, in graph order, whatever
    // order the queries find them in.
    {"SMILES lines after their title line, two queries", "mols.smi",
     "SMILES Name\n"
     "c1ccccc1O phenol\n"
     "# a comment\n"
     "\n"
     "C1CC( broken\n"
     "CCO  ethyl alcohol\r\n"
     "[Na+].[Cl-]\n"
     "NC=O formamide",
     "--smiles N --smiles CO",
     "SMILES Name\n"
     "c1ccccc1O phenol\n"
     "CCO  ethyl alcohol\r\n"
     "NC=O formamide\n",
     0, true},
    {"SMILES lines read back through gzip", "mols.smi.gz", "CCO ethanol\n[Na+].[Cl-]\nOCCO glycol\n", "--smiles CO",
     "CCO ethanol\nOCCO glycol\n", 0, true},
    {"SMILES lines whose conversion is kept elsewhere", "mols.smi", "CCO ethanol\n[Na+].[Cl-]\n",
     "--cache conversions --smiles CO", "CCO ethanol\n", 0, true},
    {"no record of a file without a match", "mols.smi", "CCO ethanol\n", "--smiles N", "", 1, true},
    // Blank lines belong to the graph before them; the end line is written
    // once, at the end, whether the file has one or not.
    {"gspan graphs, a bad one skipped, the file without its end line", "set.gspan",
     "t # a\nv 0 C\nv 1 O\ne 0 1 1\n\n"
     "t # bad\nv 0 C\ne 0 7 1\n"
     "t # b\nv 0 N\n"
     "t # c\nv 0 O\nv 1 C\ne 1 0 2",
     "q.txt", "t # a\nv 0 C\nv 1 O\ne 0 1 1\n\nt # c\nv 0 O\nv 1 C\ne 1 0 2\nt # -1\n", 0, false},
    {"gspan graphs, nothing after the end line", "set.gspan",
     "t # a\nv 0 C\nv 1 O\ne 0 1 1\nt # -1\nt # after\nv 0 C\nv 1 O\ne 0 1 1\n", "q.txt",
     "t # a\nv 0 C\nv 1 O\ne 0 1 1\nt # -1\n", 0, false},
    {"text graphs over several lines, the last without a newline", "db.txt",
     "#a 2 C O\n1 0 1\n#b 1 N 0\n#c 3\nN C\nO 2 1 2\n0 1", "q.txt", "#a 2 C O\n1 0 1\n#c 3\nN C\nO 2 1 2\n0 1\n", 0,
     false},
    // Its conversion holds the same bytes, which give its records.
    {"text graphs of a gzipped database", "db.txt.gz", "#a 2 C O 1 0 1\n#b 1 N 0\n#c 2 O C 1 0 1", "q.txt",
     "#a 2 C O 1 0 1\n#c 2 O C 1 0 1\n", 0, false},
};

class Records : public testing::TestWithParam<FormatCase> {};

// Builds and queries in a single command, in a directory of its own, so cases may share a file
// name. Standard error is not compared, only shown when the status is wrong.
TEST_P(Records, AreWrittenAsTheyStandInTheDatabase) {
    const FormatCase& c = GetParam();
    SCOPED_TRACE(c.what);
    if (c.needs_chem && !kHaveChem) GTEST_SKIP() << "omvik-chem is not built";
    TempDir dir;
    const std::string file = c.file;
    // The length is checked first: for a shorter name `size() - 3` would wrap round and `compare`
    // would throw.
    const bool gzipped = file.size() > 3 && file.compare(file.size() - 3, 3, ".gz") == 0;
    const std::string plain = gzipped ? file.substr(0, file.size() - 3) : file;
    write_file(dir.file(plain), c.bytes);
    if (gzipped) {
        // gzip replaces the plain file with the compressed one, so the query has only the ".gz" to
        // read from.
        ASSERT_EQ(run_in(dir.path().string(), "gzip " + plain).status, 0);
    }
    write_file(dir.file("q.txt"), "#co 2 C O 1 0 1\n");
    const RunResult run = omvik_in(dir, "query --build -q " + file + " " + c.options + " --records");
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.records);
}

INSTANTIATE_TEST_SUITE_P(EachFormat, Records, testing::ValuesIn(kFormatCases));

// Each tail makes no graph: a line that is no header, a graph of no nodes, and one that announces
// three nodes and ends after the first. The record of "#a" must stop at its own newline and not
// run on to the end of the file.
TEST(RecordsOfATextDatabase, EndWhereItsReaderStops) {
    TempDir dir;
    write_file(dir.file("q.txt"), "#co 2 C O 1 0 1\n");
    // What a build with --partial leaves out of the last graph's record.
    for (const char* after : {"xx yy\n", "#z 0 C\n", "#d 3 C"}) {
        // The database is replaced in each round, so the build that follows is needed before the
        // query, which has no --build of its own.
        write_file(dir.file("db.txt"), std::string("#a 2 C O 1 0 1\n") + after);
        ASSERT_EQ(omvik_in(dir, "build -q --partial db.txt").status, 0) << after;
        const RunResult run = omvik_in(dir, "query db.txt q.txt --records");
        EXPECT_EQ(run.status, 0) << after << run.err;
        EXPECT_EQ(run.out, "#a 2 C O 1 0 1\n") << after;
    }
}

// Each record's name and data fields as RDKit reads them, one JSON list a
// line; empty when RDKit cannot be imported.
std::string rdkit_view(const TempDir& dir, const std::string& sdf) {
    // With sanitize=False RDKit doesn't turn molecules away for their chemistry. A record it
    // cannot parse comes back as None, on which GetProp raises, so the script fails rather than
    // leave a line out. Sorted keys make the lines comparable as text.
    const std::string script =
        "import json, sys\n"
        "from rdkit import Chem\n"
        "for m in Chem.SDMolSupplier(sys.argv[1], sanitize=False):\n"
        "    print(json.dumps([m.GetProp('_Name'), m.GetPropsAsDict()], sort_keys=True))\n";
    write_file(dir.file("view.py"), script);
    // The system's interpreter by its full path, whatever python3 comes first in PATH.
    const RunResult run = run_in(dir.path().string(), "/usr/bin/python3 view.py " + sdf);
    return run.status == 0 ? run.out : "";
}

// The lines without their newlines. A final newline adds no empty line, but empty lines in between
// are kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        // Without this break the loop would never end: `npos + 1` wraps to 0 and the text would be
        // read again from its start.
        if (end == std::string::npos) break;
    }
    return lines;
}

// RDKit reads both the whole file and the hits. The lines of the whole file that --graphs picks
// out must equal the view of the hits, names and data fields included.
TEST(RecordsOfAnSdFile, ReadBackByRdkitAreTheGraphsGraphsNamesWithTheirDataFields) {
    const fs::path cdk2 = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";
    if (!kHaveChem || !fs::exists(cdk2)) GTEST_SKIP() << "omvik-chem or rdkit-data is missing";
    TempDir dir;
    fs::copy_file(cdk2, dir.file("cdk2.sdf"));
    const std::string all = rdkit_view(dir, "cdk2.sdf");
    if (all.empty()) GTEST_SKIP() << "RDKit's Python module is not installed";

    // Shared by both runs, so that they differ only in the form of the answer. The first also has
    // --build; the second relies on what that left behind and must come after it.
    const std::string query = "cdk2.sdf --smiles 'c1ccccc1C(=O)N' -q";
    const RunResult graphs = omvik_in(dir, "query --build " + query + " --graphs");
    const RunResult records = omvik_in(dir, "query " + query + " --records -o hits.sdf");
    ASSERT_EQ(graphs.status, 0) << graphs.err;
    ASSERT_EQ(records.status, 0) << records.err;
    // cdk2.sdf converts every record: graph G is RDKit's molecule G.
    const std::vector<std::string> molecules = lines_of(all);
    std::string expected;
    // An answer line is the query's number, a tab and the graph's number: "0\t5" takes
    // molecules[5]. `at` throws on a number beyond the molecules read.
    for (const std::string& line : lines_of(graphs.out))
        if (!line.empty()) expected += molecules.at(std::stoul(line.substr(line.find('\t') + 1))) + "\n";
    // The query must find some molecules but not all of them; otherwise an empty file or a plain
    // copy of the database could pass the comparison below.
    EXPECT_GT(expected.size(), 0u);
    EXPECT_LT(expected.size(), all.size());
    EXPECT_EQ(rdkit_view(dir, "hits.sdf"), expected);
}

// For each way of spoiling the ranges, the query without --build must refuse and say why, and the
// same query with --build must repair the conversion and answer.
TEST(RecordRanges, MissingOrReplacedMakeTheConversionStale) {
    TempDir dir;
    const std::string set = "t # a\nv 0 C\nv 1 O\ne 0 1 1\nt # b\nv 0 N\n";
    write_file(dir.file("set.gspan"), set);
    write_file(dir.file("q.txt"), "#co 2 C O 1 0 1\n");
    ASSERT_EQ(omvik_in(dir, "build -q set.gspan").status, 0);
    const std::string ranges = dir.file("set.gspan.omvik.ranges");
    // Kept from the first build, for the case that writes these bytes back.
    const std::string ranges_bytes = read_file(ranges);
    ASSERT_FALSE(ranges_bytes.empty());

    struct Case {
        const char* what;
        void (*spoil)(const std::string& ranges, const std::string& bytes);
        std::string why;
    };
    // The second case puts back the bytes of the first build and is still refused: the right
    // contents don't make the file the one its conversion was made with.
    const std::vector<Case> cases = {
        {"removed", [](const std::string& path, const std::string&) { fs::remove(path); },
         "it has no record ranges set.gspan.omvik.ranges"},
        {"written again", [](const std::string& path, const std::string& bytes) { write_file(path, bytes); },
         "its record ranges set.gspan.omvik.ranges are not the ones made with it"},
    };
    for (const Case& c : cases) {
        c.spoil(ranges, ranges_bytes);
        const RunResult refused = omvik_in(dir, "query set.gspan q.txt --records");
        EXPECT_EQ(refused.status, 2) << c.what;
        EXPECT_EQ(refused.err, "omvik: set.gspan: its conversion set.gspan.omvik.txt is stale: " + c.why +
                                   "; add --build to make it again\n")
            << c.what;
        // This also leaves a fresh conversion for the next case to spoil, so it has to follow the
        // refusal.
        const RunResult remade = omvik_in(dir, "query -q set.gspan q.txt --records --build");
        EXPECT_EQ(remade.status, 0) << c.what << remade.err;
        EXPECT_EQ(remade.out, "t # a\nv 0 C\nv 1 O\ne 0 1 1\nt # -1\n") << c.what;
    }
}

TEST(RecordRanges, DamagedUnderAFreshStampAreRefusedByName) {
    TempDir dir;
    write_file(dir.file("set.gspan"), "t # a\nv 0 C\nv 1 O\ne 0 1 1\n");
    write_file(dir.file("q.txt"), "#co 2 C O 1 0 1\n");
    ASSERT_EQ(omvik_in(dir, "build -q set.gspan").status, 0);
    const std::string ranges = dir.file("set.gspan.omvik.ranges");
    // Taken before the damage, since writing the file changes its times.
    struct stat before;
    ASSERT_EQ(::stat(ranges.c_str(), &before), 0);
    std::string bytes = read_file(ranges);
    // Flips one bit in place, so the size stays as it was.
    bytes[9] ^= 1;
    write_file(ranges, bytes);
    // The same size and time: only the checksum tells.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    // Puts the times back to the nanosecond. Without this the changed time would give the "stale"
    // refusal of the test above, and the checksum would not be reached.
    ASSERT_EQ(::utimensat(AT_FDCWD, ranges.c_str(), times, 0), 0);
    const RunResult run = omvik_in(dir, "query set.gspan q.txt --records");
    EXPECT_EQ(run.status, 2);
    // The damage has to be noticed before any record is written.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "omvik: set.gspan.omvik.ranges: damaged: its checksum does not match; `omvik build set.gspan` makes it "
              "again\n");
}

// Graphs of a few shapes, so that the queries below each match some.
std::vector<std::string> generated_graphs(int count) {
    // For the queries C-O, N-O and C-C: the first and last shapes match C-O alone, the third
    // matches all three, the fourth N-O alone, and the single N none, which leaves gaps between
    // the records.
    const char* const shapes[] = {"3 C O C 2 0 1 1 2", "1 N 0", "4 C C O N 3 0 1 1 2 2 3", "2 N O 1 0 1",
                                  "3 O C C 2 0 1 0 2"};
    std::vector<std::string> graphs;
    // Each run of five graphs holds every shape once, in an order that shifts from run to run:
    // graphs 0 to 4 take shapes 0, 2, 4, 1, 3 and graphs 5 to 9 take 1, 3, 0, 2, 4. Every third
    // graph is followed by a blank line, which counts as part of its record.
    for (int i = 0; i < count; ++i)
        graphs.push_back("#g" + std::to_string(i) + " " + shapes[(i * 7 + i / 5) % 5] + (i % 3 ? "\n" : "\n\n"));
    return graphs;
}

// The records of the graphs a --graphs answer names, each once, ascending.
std::string records_named(const std::string& graphs_answer, const std::vector<std::string>& graphs) {
    // Marking the graphs first merges the answers of several queries: graph 1 matches all three,
    // so --graphs may name it on three lines, yet its record is added once and in file order.
    std::vector<bool> named(graphs.size());
    for (const std::string& line : lines_of(graphs_answer))
        if (!line.empty()) named.at(std::stoul(line.substr(line.find('\t') + 1))) = true;
    std::string records;
    for (std::size_t g = 0; g < graphs.size(); ++g)
        if (named[g]) records += graphs[g];
    return records;
}

// The --graphs answer of the same command is the measure, so no list of hits is fixed here; both
// runs must settle on the same graphs, also where a limit cuts the search short under several
// threads.
TEST(RecordsOverManyGraphs, AreThoseOfTheGraphsGraphsNamesThroughShardsThreadsAndLimits) {
    TempDir dir;
    const std::vector<std::string> graphs = generated_graphs(900);
    std::string db;
    for (const std::string& graph : graphs) db += graph;
    write_file(dir.file("db.txt"), db);
    write_file(dir.file("q.txt"), "#co 2 C O 1 0 1\n#no 2 N O 1 0 1\n#cc 2 C C 1 0 1\n");
    // The shards have an index each, built through the manifest; the undivided database is built
    // as well, for the cases that query it directly.
    ASSERT_EQ(omvik_in(dir, "shard -q db.txt --into 3 -o shards").status, 0);
    ASSERT_EQ(omvik_in(dir, "build -q shards/manifest.tsv").status, 0);
    ASSERT_EQ(omvik_in(dir, "build -q db.txt").status, 0);

    struct Case {
        std::string database;
        std::string options;
    };
    const std::vector<Case> cases = {
        {"db.txt", "-j 1"},
        {"db.txt", "-j 8"},
        {"db.txt", "-j 8 --limit 500"},
        {"db.txt", "--limit 1"},
        {"db.txt", "--max-per-graph 1 --unique"},
        {"shards/manifest.tsv", "-j 1"},
        {"shards/manifest.tsv", "-j 8 --limit 700"},
    };
    for (const Case& c : cases) {
        const std::string query = "query " + c.database + " q.txt " + c.options;
        const RunResult named = omvik_in(dir, query + " --graphs");
        const RunResult records = omvik_in(dir, query + " --records");
        EXPECT_EQ(records.status, 0) << query << records.err;
        EXPECT_EQ(records.out, records_named(named.out, graphs)) << query;
    }
    // One shard alone writes its own records, numbered as in the whole.
    const RunResult shard = omvik_in(dir, "query shards/manifest.tsv q.txt --shard 1 --records");
    EXPECT_EQ(shard.status, 0) << shard.err;
    // The numbers are looked up in the graphs of the whole database, so this fails if a shard
    // counts its graphs from 0 again.
    EXPECT_EQ(shard.out, records_named(omvik_in(dir, "query shards/manifest.tsv q.txt --shard 1 --graphs").out, graphs));
    // Strictly less than the whole answer: a --shard that was ignored would give the same size.
    EXPECT_LT(shard.out.size(), omvik_in(dir, "query db.txt q.txt --records").out.size());
}

// Nothing is built first, so the refusal must come from the options themselves, ahead of a
// complaint about a missing index; looking for "excludes" in the message tells the two apart.
TEST(RecordsOption, RefusesWhatShapesOtherRecords) {
    TempDir dir;
    write_file(dir.file("db.txt"), "#a 2 C O 1 0 1\n");
    write_file(dir.file("q.txt"), "#co 2 C O 1 0 1\n");
    for (const char* other : {"--count", "--names", "--format jsonl", "--plan", "--run r1"}) {
        const RunResult run = omvik_in(dir, std::string("query db.txt q.txt --records ") + other);
        EXPECT_EQ(run.status, 2) << other;
        EXPECT_EQ(run.out, "") << other;
        EXPECT_NE(run.err.find("excludes"), std::string::npos) << other << run.err;
    }
}

}  // namespace
