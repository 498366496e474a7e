// A sharded collection answers as the database it was cut from: the same
// records in the same order for every mode and format, through one command
// over the manifest and through a plan's shard commands merged; the same
// totals from omvik info. Where the cuts fall, what --append adds, and the
// indexes omvik build makes of the shards.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/shards/shards_test_support.h"

using namespace shards_testing;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

namespace {

// Every mode and format, the caps, and threads.
const char* const kOptionSets[] = {
    "",
    "--graphs",
    "--count",
    "--count --total",
    "--names",
    "--names --count",
    "--format jsonl",
    "--format jsonl --graphs",
    "--format jsonl --count",
    "--format jsonl --count --total",
    "--unique",
    "--max-per-graph 2",
    "--unique --count --max-per-graph 3",
    "--limit 1000",
    "--limit 3",
    "--limit 7 --count --total",
    "--format jsonl --limit 500 --graphs",
    "-j 1",
};

// The figures of each stats line that do not depend on time.
std::string counts_of_stats(const std::string& stats) {
    std::string counts;
    // Each line is cut where the load time begins, so {"a":5,"load_seconds":0.1} leaves {"a":5 and
    // two runs can be compared as text. Figures that should be compared must therefore come before
    // load_seconds. A line without that key is kept whole.
    for (const std::string& line : lines_of(stats)) counts += line.substr(0, line.find(",\"load_seconds\"")) + "\n";
    return counts;
}

// The parameter is the number of shards the molecules are cut into.
class SameRecordsAsTheDatabase : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SameRecordsAsTheDatabase, ForEveryModeAndFormatDirectlyAndThroughAMergedPlan) {
    if (!fs::exists(kMolecules)) GTEST_SKIP() << kMolecules << " is not there";
    const Collection collection(read_file(kMolecules.string()), GetParam());
    const fs::path& dir = collection.dir().path();
    // The text starts with a space of its own, as it is put straight after the database's or the
    // manifest's name.
    const std::string queries = molecule_queries();
    for (const char* options : kOptionSets) {
        SCOPED_TRACE(options);
        const RunResult expected = omvik_in(dir, std::string("query ") + options + " db.txt" + queries);
        // Every option set has to find something in the whole database, which is why the sharded
        // commands below are held to status 0 as well.
        ASSERT_EQ(expected.status, 0) << expected.err;

        const RunResult direct = omvik_in(dir, std::string("query ") + options + " shards/manifest.tsv" + queries);
        EXPECT_EQ(direct.status, 0) << direct.err;
        // Compared byte for byte, so the order of the records and the graph numbers count too.
        // Graphs must carry their numbers in the whole database, not in their shard, and --limit 3
        // must give the first three records of all, not three from each shard.
        EXPECT_EQ(direct.out, expected.out);

        // The options go to the plan and not to the merge, which is given a run's name alone. It
        // has to learn the mode, the format and the limits from what the run left.
        const RunResult plan = omvik_in(dir, std::string("query -q --plan ") + options + " shards/manifest.tsv" + queries);
        ASSERT_EQ(plan.status, 0) << plan.err;
        // Every shard gets its line, whether or not it will find anything.
        ASSERT_EQ(lines_of(plan.out).size(), GetParam());
        write_file(collection.dir().file("plan.txt"), plan.out);
        // Each line as a task runs it; a shard without a match exits 1.
        const RunResult tasks = testing_support::run_in(dir.string(), "while read -r line; do sh -c \"$line\"; "
                                                                      "test $? -le 1 || exit 9; done < plan.txt");
        // The loop lets statuses 0 and 1 pass and stops with 9 at the first line that exits
        // higher, so a task that really failed is not taken for one without a match.
        ASSERT_EQ(tasks.status, 0) << tasks.err;
        const RunResult merged = omvik_in(dir, "merge shards/manifest.tsv --run " + run_of(plan.out));
        EXPECT_EQ(merged.status, 0) << merged.err;
        EXPECT_EQ(merged.out, expected.out);
    }
}

TEST_P(SameRecordsAsTheDatabase, InEachQuerysStatsSummedOverTheShards) {
    if (!fs::exists(kMolecules)) GTEST_SKIP() << kMolecules << " is not there";
    const Collection collection(read_file(kMolecules.string()), GetParam());
    const fs::path& dir = collection.dir().path();
    const std::string queries = molecule_queries();
    // The records are thrown away, since the test above compares them; only the stats file is read
    // here.
    ASSERT_EQ(omvik_in(dir, "query --stats whole.jsonl db.txt" + queries + " > /dev/null").status, 0);
    const std::string expected = counts_of_stats(read_file(collection.dir().file("whole.jsonl")));
    // Guards the comparisons below, which would hold for two empty texts as well.
    ASSERT_NE(expected, "");

    ASSERT_EQ(omvik_in(dir, "query --stats direct.jsonl shards/manifest.tsv" + queries + " > /dev/null").status, 0);
    EXPECT_EQ(counts_of_stats(read_file(collection.dir().file("direct.jsonl"))), expected);

    // The run is not asked for stats. The merge is, and must add them up from what each shard's
    // answer recorded.
    ASSERT_EQ(omvik_in(dir, "query --run stats shards/manifest.tsv" + queries).status, 0);
    ASSERT_EQ(omvik_in(dir, "merge shards/manifest.tsv --run stats --stats merged.jsonl > /dev/null").status, 0);
    EXPECT_EQ(counts_of_stats(read_file(collection.dir().file("merged.jsonl"))), expected);
}

// graphs, nodes, edges, labels of an info JSON line.
std::string totals_of(const std::string& info) {
    std::smatch match;
    // The four totals must stand next to each other in this order. If they do not, the search
    // fails and the result is an empty string, which the caller checks for before it compares.
    std::regex_search(info, match, std::regex(R"("graphs":\d+,"nodes":\d+,"edges":\d+,"labels":\d+)"));
    return match.str();
}

TEST_P(SameRecordsAsTheDatabase, InInfosTotals) {
    if (!fs::exists(kMolecules)) GTEST_SKIP() << kMolecules << " is not there";
    const Collection collection(read_file(kMolecules.string()), GetParam());
    const RunResult whole = omvik_in(collection.dir().path(), "info --format jsonl db.txt");
    const RunResult sharded = omvik_in(collection.dir().path(), "info --format jsonl shards/manifest.tsv");
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(sharded.status, 0) << sharded.err;
    // Two outputs without totals would otherwise count as equal.
    ASSERT_NE(totals_of(whole.out), "");
    EXPECT_EQ(totals_of(sharded.out), totals_of(whole.out));
    // The comma closes the number, so that 1 shard is not found in a line that says 10.
    EXPECT_NE(sharded.out.find("\"shards\":" + std::to_string(GetParam()) + ","), std::string::npos) << sharded.out;
    // One state is given for the whole collection, and it is fresh because the indexes were built
    // from these very shards.
    EXPECT_NE(sharded.out.find("\"index_state\":\"fresh\""), std::string::npos) << sharded.out;
}

// One shard checks that a manifest alone changes nothing; two and seven add the boundaries between
// shards, seven with several that a limit or a sum has to cross.
INSTANTIATE_TEST_SUITE_P(Shards, SameRecordsAsTheDatabase, ::testing::Values(1, 2, 7));

TEST(QueriesGivenAsSmiles, AnswerAsOverTheDatabaseWithTheirOptionsPassedOn) {
    if (!fs::exists(kMolecules)) GTEST_SKIP() << kMolecules << " is not there";
    const Collection collection(read_file(kMolecules.string()), 3);
    const fs::path& dir = collection.dir().path();
    const std::string queries = " --smiles CO --smiles c1ccccc1 --count --total";
    const RunResult expected = omvik_in(dir, "query db.txt" + queries);
    // Status 2 on the plain database means that SMILES queries cannot be read here, so there is
    // nothing to compare with and the test is skipped.
    if (expected.status == 2) GTEST_SKIP() << "no SMILES here: " << expected.err;
    EXPECT_EQ(omvik_in(dir, "query shards/manifest.tsv" + queries).out, expected.out);
    const RunResult plan = omvik_in(dir, "query -q --plan shards/manifest.tsv" + queries);
    ASSERT_EQ(plan.status, 0) << plan.err;
    // Each line is run as the plan printed it, so the SMILES and the options after them have to
    // survive the plan's quoting. A shard that finds nothing may exit with 1.
    for (const std::string& line : lines_of(plan.out)) ASSERT_LE(testing_support::run_in(dir.string(), line).status, 1);
    const RunResult merged = omvik_in(dir, "merge shards/manifest.tsv --run " + run_of(plan.out));
    EXPECT_EQ(merged.out, expected.out);
    // Another atom labelling is another question, and another run.
    EXPECT_NE(run_of(omvik_in(dir, "query -q --plan --atom-label element+aromatic shards/manifest.tsv" + queries).out),
              run_of(plan.out));
}

TEST(QueriesGivenAsSmiles, MeetADatabaseInAnotherFormatCutAsItsConversion) {
    // A bare directory instead of a Collection, because the database here is a SMILES file and the
    // cutting itself is under test.
    TempDir dir;
    write_file(dir.file("m.smi"), "CCO ethanol\nc1ccccc1O phenol\nCC(=O)O acetic_acid\nOCCO glycol\n");
    // There is no index yet, so --build makes one for the whole file; the answer is then what the
    // shards have to match.
    const RunResult expected = omvik_in(dir.path(), "query --build -q m.smi --smiles CO");
    if (expected.status == 2) GTEST_SKIP() << "no SMILES here: " << expected.err;
    // The file is converted before it is cut, so the shards are in the program's own format and
    // the query below needs no word about SMILES for the database.
    RunResult cut = omvik_in(dir.path(), "shard -q m.smi --into 2 -o shards");
    ASSERT_EQ(cut.status, 0) << cut.err;
    ASSERT_EQ(omvik_in(dir.path(), "build -q shards/manifest.tsv").status, 0);
    EXPECT_EQ(omvik_in(dir.path(), "query shards/manifest.tsv --smiles CO").out, expected.out);
}

// Five graphs, the first twice as long as the others: byte offsets 0, 22,
// 32, 42 and 52 of 62 bytes.
const std::string kG0 = "#g0 3 A B C 2 0 1 1 2\n";
const std::string kG1 = "#g1 1 A 0\n", kG2 = "#g2 1 A 0\n", kG3 = "#g3 1 A 0\n", kG4 = "#g4 1 A 0\n";
// Joined without anything in between, so a shard's expected bytes can be written as the sum of its
// graphs.
const std::string kFiveGraphs = kG0 + kG1 + kG2 + kG3 + kG4;

TEST(TheCuts, FallAtTheFirstHeaderAtOrAfterEachShareOfTheBytes) {
    // Each cut falls at a share of the size and moves on to the next header. With --into 8 the
    // shares of 62 bytes are 7.75, 15.5, 23.25, 31, 38.75, 46.5 and 54.25, which move to 22, 22,
    // 32, 32, 42, 52 and the end. Two equal cuts have an empty shard between them, and the last
    // shard is empty because no header follows 54.25. For the label case the cut is at 12.5 of 25
    // bytes: the second header is at 9, before it, and the #x at 20 must not be taken for one.
    struct Case {
        std::string db;
        std::string rule;
        std::vector<std::string> shards;
        // The number of the shard's first graph, a tab, and how many it holds: 1 and 2 stand for
        // graphs 1 and 2. An empty shard carries the number the next graph would have, which may
        // be one past the last.
        std::vector<std::string> first_and_count;  // of each manifest line
    };
    const Case cases[] = {
        // Cuts at bytes 20.7 and 41.3: not two graphs a shard.
        {kFiveGraphs, "--into 3", {kG0, kG1 + kG2, kG3 + kG4}, {"0\t1", "1\t2", "3\t2"}},
        // Two cuts before one header leave the first of them empty.
        {kFiveGraphs, "--into 8", {kG0, "", kG1, "", kG2, kG3, kG4, ""},
         {"0\t1", "1\t0", "1\t1", "2\t0", "2\t1", "3\t1", "4\t1", "5\t0"}},
        {kFiveGraphs, "--graphs-per-shard 2", {kG0 + kG1, kG2 + kG3, kG4}, {"0\t2", "2\t2", "4\t1"}},
        {kFiveGraphs, "--into 1", {kFiveGraphs}, {"0\t5"}},
        // Space before the first header and after the last graph stays where it was.
        {"\n\n#a 1 A 0\n#b 1 A 0\n\n", "--into 2", {"\n\n#a 1 A 0\n", "#b 1 A 0\n\n"}, {"0\t1", "1\t1"}},
        // A label that begins with '#' past the cut is no header.
        {"#a 1 A 0\n#b 4 A B C #x 0\n", "--into 2", {"#a 1 A 0\n#b 4 A B C #x 0\n", ""}, {"0\t2", "2\t0"}},
        {"", "--into 2", {"", ""}, {"0\t0", "0\t0"}},
        {"", "--graphs-per-shard 5", {""}, {"0\t0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db + " " + c.rule);
        TempDir dir;
        write_file(dir.file("db.txt"), c.db);
        RunResult cut = omvik_in(dir.path(), "shard -q db.txt -o shards " + c.rule);
        ASSERT_EQ(cut.status, 0) << cut.err;
        std::vector<std::string> shards, first_and_count;
        std::vector<std::string> manifest = lines_of(read_file(dir.file("shards/manifest.tsv")));
        // Starts after the two lines at the top and leaves out the last, which are not shards.
        // Written as line + 1 so that an empty manifest does not wrap the size below 0.
        for (std::size_t line = 2; line + 1 < manifest.size(); ++line) {
            const std::string& fields = manifest[line];
            const std::size_t name_end = fields.find('\t');
            // The shard is read by the name its manifest line gives, so the names are checked
            // along with the bytes.
            shards.push_back(read_file(dir.file("shards/" + fields.substr(0, name_end))));
            // The inner find gives the tab after the first graph's number, the outer one the tab
            // after the count. For a line that begins with shard-1.txt, 1 and 2 the tabs are at
            // 11, 13 and 15, and the three characters from 12 are taken.
            const std::size_t count_end = fields.find('\t', fields.find('\t', name_end + 1) + 1);
            first_and_count.push_back(fields.substr(name_end + 1, count_end - name_end - 1));
        }
        EXPECT_EQ(shards, c.shards);
        EXPECT_EQ(first_and_count, c.first_and_count);
        // Empty shards answer nothing, and the graphs keep their numbers.
        write_file(dir.file("q.txt"), "#q 1 A 0\n");
        // Both sides are indexed beforehand, since neither query below is given --build.
        ASSERT_EQ(omvik_in(dir.path(), "build -q db.txt").status, 0);
        ASSERT_EQ(omvik_in(dir.path(), "build -q shards/manifest.tsv").status, 0);
        EXPECT_EQ(omvik_in(dir.path(), "query shards/manifest.tsv q.txt").out,
                  omvik_in(dir.path(), "query db.txt q.txt").out);
    }
}

// A file's contents together with its modification time, so that a file written again with the
// same bytes still counts as touched.
struct Stamp {
    std::string bytes;
    timespec modified;
};

Stamp stamp_of(const std::string& path) {
    // Zeroed first, so that a file that cannot be read for its status has time 0 and not a random
    // one.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return {read_file(path), info.st_mtim};
}

bool same(const Stamp& a, const Stamp& b) {
    // A timespec has no comparison of its own. The nanoseconds are needed, because a rewrite in
    // the same second would pass on the seconds alone.
    return a.bytes == b.bytes && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

TEST(Append, AddsAShardAfterTheOthersWithoutTouchingThem) {
    if (!fs::exists(kMolecules)) GTEST_SKIP() << kMolecules << " is not there";
    const std::string molecules = read_file(kMolecules.string());
    Collection collection(molecules, 2);
    const fs::path& dir = collection.dir().path();
    // Taken before the append, of both shards and their indexes: an index made again would cost
    // the time that appending is meant to save.
    const Stamp before[] = {stamp_of(collection.shard(0)), stamp_of(collection.shard(0) + ".index"),
                            stamp_of(collection.shard(1)), stamp_of(collection.shard(1) + ".index")};
    // Six graphs: the five above and a ring of three nodes.
    const std::string more = kFiveGraphs + "#ring 3 C C O 3 0 1 1 2 2 0\n";
    write_file(collection.dir().file("more.txt"), more);

    RunResult appended = omvik_in(dir, "shard --append more.txt shards/manifest.tsv");
    ASSERT_EQ(appended.status, 0) << appended.err;
    // The first 17 characters are exactly the count of shards and graphs; what follows them is
    // left open.
    EXPECT_EQ(appended.err.substr(0, 17), "1 shard: 6 graphs") << appended.err;
    const Stamp after[] = {stamp_of(collection.shard(0)), stamp_of(collection.shard(0) + ".index"),
                           stamp_of(collection.shard(1)), stamp_of(collection.shard(1) + ".index")};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(same(before[i], after[i])) << i;
    // The added file becomes shard 2 with its bytes unchanged.
    EXPECT_EQ(read_file(collection.shard(2)), more);

    // The same graphs in the same order as the three shards, so the appended ones have the same
    // numbers in both.
    write_file(collection.dir().file("all.txt"), molecules + more);
    write_file(collection.dir().file("q.txt"), "#q 2 C O 1 0 1\n#q2 1 A 0\n");
    ASSERT_EQ(omvik_in(dir, "build -q all.txt").status, 0);
    // Only the new shard is built. The query further down has no --build, so it also shows that
    // the first two indexes are still accepted.
    ASSERT_EQ(omvik_in(dir, "build -q shards/manifest.tsv --shard 2").status, 0);
    for (const char* options : {"", "--count --total", "--format jsonl --graphs"}) {
        RunResult whole = omvik_in(dir, std::string("query ") + options + " all.txt q.txt");
        ASSERT_EQ(whole.status, 0) << whole.err;
        EXPECT_EQ(omvik_in(dir, std::string("query ") + options + " shards/manifest.tsv q.txt").out, whole.out) << options;
    }
}

TEST(BuildOfAManifest, IndexesEachShardAsItsOwnDatabase) {
    // Seven graphs in 108 bytes. The cuts at 36 and 72 move on to the headers at 42 and 90, so the
    // shards hold three, three and one graph.
    const std::string db = kFiveGraphs + "#ring 3 C C O 3 0 1 1 2 2 0\n#pair 2 C O 1 0 1\n";
    TempDir dir;
    write_file(dir.file("db.txt"), db);
    ASSERT_EQ(omvik_in(dir.path(), "shard -q db.txt --into 3 -o shards").status, 0);

    // One shard is built by number, and the message must count its 3 graphs alone.
    RunResult one = omvik_in(dir.path(), "build shards/manifest.tsv --shard 1 -j 2");
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(std::regex_match(one.err, std::regex(testing_support::capped_threads_note(2) +
                                                     R"(1 shard: 3 graphs, 0\.0 MB of indexes, \d+\.\d\d s\n)")))
        << one.err;
    // The listing is exact: shard 1 has gained an index and its sidecar, and its neighbours have
    // gained nothing.
    EXPECT_EQ(testing_support::files_in(dir.path() / "shards"),
              (std::vector<std::string>{"manifest.tsv", "shard-0.txt", "shard-1.txt", "shard-1.txt.index",
                                        "shard-1.txt.index.omvik", "shard-2.txt"}));

    RunResult plan = omvik_in(dir.path(), "build shards/manifest.tsv --plan -j 3 --strict");
    ASSERT_EQ(plan.status, 0) << plan.err;
    const std::vector<std::string> lines = lines_of(plan.out);
    ASSERT_EQ(lines.size(), 3u);
    // The plan was asked for with a relative path and -j, but its lines carry the manifest's full
    // path and --jobs, so they do not depend on the directory a task starts in. The other options
    // are repeated on the line after the shard's number.
    EXPECT_EQ(lines[2], shell_word(kOmvik) + " build " + shell_word(dir.file("shards/manifest.tsv")) +
                            " --shard '2' --strict --jobs '3'");
    // Shard 1 is among them and has its index already; its task must succeed all the same.
    for (const std::string& line : lines) ASSERT_EQ(testing_support::run_in(dir.path().string(), line).status, 0) << line;
    for (std::size_t shard = 0; shard < 3; ++shard) {
        const std::string name = "shard-" + std::to_string(shard) + ".txt";
        // The shard is copied to a directory without a manifest and indexed there as an ordinary
        // database. Equal bytes show that the index depends on the shard's contents alone, not on
        // its place in the collection or on the copy's new time. The sidecars are not compared.
        TempDir alone;
        fs::copy_file(dir.file("shards/" + name), alone.file(name));
        ASSERT_EQ(omvik_in(alone.path(), "build -q " + name).status, 0);
        EXPECT_EQ(read_file(dir.file("shards/" + name + ".index")), read_file(alone.file(name + ".index"))) << name;
    }
}

}  // namespace
