// What is refused, and how it is said: a database omvik build would refuse,
// a shard or index that is missing, stale, damaged or from another source, a
// shard answer cut short or damaged, and options that do not fit together.
// Nothing half-made is left behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/shards/shards_test_support.h"

using namespace shards_testing;
using testing_support::escaped;
using testing_support::files_in;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

namespace {

// One query graph in the text format of the databases: a header naming it q, 2 nodes labelled C
// and O, then 1 edge, which joins nodes 0 and 1.
const std::string kCarbonOxygen = "#q 2 C O 1 0 1\n";

TEST(ShardCommand, RefusesWhatTheBuildRefusesAndKeepsNoShard) {
    struct Case {
        std::string db;
        std::string args;
        std::string err;
    };
    const Case cases[] = {
        {"#a 1 A 0\nxx 1 A 0\n", "--into 2",
         "omvik: db.txt: graph 1 (line 2) does not begin with a '#' header: found 'xx'; no shard was written\n"},
        {"#a 1 A 0\n#b 1 A 0\n#c 0 A 0\n", "--into 3",
         "omvik: db.txt: graph 2 (line 3) has a node count of 0: found '0'; no shard was written\n"},
        {"#a 1 A 0\n#b 2 A", "--graphs-per-shard 1",
         "omvik: db.txt: graph 1 (line 2) is cut short by the end of the file; no shard was written\n"},
        {"#a 2 C O 1 0 5\n", "--into 2 --strict",
         "omvik: db.txt: 1 edge names a node outside its graph's node list (the first in graph 0); no shard was "
         "written (--strict)\n"},
        {"", "--into 100001", "omvik: --into 100001: at most 100,000 shards\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db + " " + c.args);
        TempDir dir;
        write_file(dir.file("db.txt"), c.db);
        RunResult r = omvik_in(dir.path(), "shard db.txt -o shards " + c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        // The listing is compared whole, so even an empty shards folder left behind would fail
        // here.
        EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"db.txt"});
    }
}

TEST(ShardCommand, RefusesWhatIsNoDatabaseAndAFolderThatHoldsAManifest) {
    TempDir dir;
    write_file(dir.file("db.txt"), kSmallDb);
    fs::create_directory(dir.file("folder"));
    ASSERT_EQ(omvik_in(dir.path(), "shard -q db.txt --into 2 -o shards").status, 0);
    const std::string manifest = read_file(dir.file("shards/manifest.tsv"));
    struct Case {
        std::string args;
        std::string err;
    };
    // Apart from a missing file, a folder and a target already in use, the cases put one kind of
    // file where the other belongs: a manifest as the database to shard or append, or a database
    // as the manifest.
    const Case cases[] = {
        {"missing.txt --into 2 -o other", "omvik: missing.txt: No such file or directory\n"},
        {"folder --into 2 -o other", "omvik: folder: not a regular file\n"},
        {"shards/manifest.tsv --into 2 -o other",
         "omvik: shards/manifest.tsv: a manifest, not a database: --append NEW adds a shard to it\n"},
        {"db.txt --into 3 -o shards",
         "omvik: shards/manifest.tsv: already there: shard into another folder, or add a shard with --append\n"},
        {"--append shards/manifest.tsv shards/manifest.tsv",
         "omvik: shards/manifest.tsv: a manifest, not a database: --append adds a database as a shard\n"},
        {"--append db.txt db.txt", "omvik: db.txt: a database, not a manifest: --append takes the manifest omvik shard "
                                   "writes\n"},
    };
    for (const Case& c : cases) {
        RunResult r = omvik_in(dir.path(), "shard " + c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
    EXPECT_EQ(files_in(dir.path()), (std::vector<std::string>{"db.txt", "folder", "shards"}));
    EXPECT_EQ(read_file(dir.file("shards/manifest.tsv")), manifest);

    RunResult usage = omvik_in(dir.path(), "shard db.txt -o other");
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err.substr(0, usage.err.find('\n')),
              "omvik: shard: give --into K or --graphs-per-shard N, and -o DIR (or --append NEW); see omvik shard --help");
}

TEST(ShardCommand, WarnsOfEdgesNamingUndeclaredNodesAsTheBuildDoes) {
    TempDir dir;
    // Edge 0 5 names node 5 in a graph of nodes 0 and 1. Without --strict this is a warning: the
    // command exits with 0 and writes both shards.
    write_file(dir.file("db.txt"), "#a 2 C O 1 0 5\n#b 1 C 0\n");
    RunResult r = omvik_in(dir.path(), "shard db.txt --into 2 -o shards");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex(escaped("omvik: db.txt: warning: 1 edge names a node outside its graph's node list (the first "
                                  "in graph 0)\n2 shards: 2 graphs, 0.0 MB, ") +
                          R"(\d+\.\d\d s\n)")))
        << r.err;
}

// Replaces the bytes of `path` by `bytes` of the same length, keeping its
// modification time: a substitution only the fingerprint tells.
void substitute_keeping_stamp(const std::string& path, const std::string& bytes) {
    // The times are read before the write, which would change them. A failed ASSERT here returns
    // from this helper alone, and the calling test goes on.
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_EQ(static_cast<std::size_t>(before.st_size), bytes.size());
    write_file(path, bytes);
    // utimensat takes the access time first and the modification time second. Nanoseconds are put
    // back too, since the manifest records the time to nine decimals.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(AppendCommand, RefusesOverAShardThatIsNoLongerTheRecordedOneOrANewDatabaseItCannotRead) {
    Collection collection(kSmallDb, 2);
    const fs::path& dir = collection.dir().path();
    const std::string manifest = read_file(collection.manifest());
    write_file(collection.dir().file("cut.txt"), "#a 1 A");
    RunResult unreadable = omvik_in(dir, "shard --append cut.txt shards/manifest.tsv");
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_EQ(unreadable.err, "omvik: cut.txt: graph 0 (line 1) is cut short by the end of the file; no shard was written\n");

    std::string changed = read_file(collection.shard(1));
    // One letter for one letter, so the size stays. Shard 1 has to contain an N: find would
    // otherwise return npos, an index past the end.
    changed[changed.find("N")] = 'P';
    substitute_keeping_stamp(collection.shard(1), changed);
    write_file(collection.dir().file("more.txt"), kCarbonOxygen);
    RunResult r = omvik_in(dir, "shard --append more.txt shards/manifest.tsv");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(std::regex_match(r.err, std::regex(escaped("omvik: shards/shard-1.txt"
                                                           ": its content is not what the manifest records (fingerprint ") +
                                                   "crc32:[0-9a-f]{8} recorded, crc32:[0-9a-f]{8} found\\)\n")))
        << r.err;
    EXPECT_EQ(read_file(collection.manifest()), manifest);
    // Shards 0 and 1 exist, so an append that went through would have written shard 2.
    EXPECT_FALSE(fs::exists(collection.dir().file("shards/shard-2.txt")));
}

struct Damage {
    std::string what;
    std::function<void(const Collection&)> apply;
    // SHARD stands for the path of shard 1, which the test fills in. The rest is a regular
    // expression, so brackets and dots that belong to the message have to be escaped.
    std::string err_pattern;  // of the whole standard error
    bool build_mends;         // --build makes the query answer
};

void append_byte(const std::string& path) { write_file(path, read_file(path) + "\n"); }

void set_modified(const std::string& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(QueryOfAManifest, RefusesAShardOrIndexThatIsMissingStaleDamagedOrFromAnotherSource) {
    const std::string stamp = R"(\d+ bytes, modified \d+\.\d{9})";
    // The first three cases damage the shard itself, which --build cannot mend; the other four
    // damage its index, which can be built again from the shard. The hint about cp -p belongs to
    // the touched shard, whose size still fits and whose time alone differs; the grown shard is
    // refused without it.
    const Damage damages[] = {
        {"shard missing", [](const Collection& c) { fs::remove(c.shard(1)); },
         "omvik: SHARD: missing \\(No such file or directory\\)\n", false},
        {"shard grown", [](const Collection& c) { append_byte(c.shard(1)); },
         "omvik: SHARD: not the file the manifest records \\(" + stamp + "; found " + stamp + "\\)\n", false},
        {"shard touched", [](const Collection& c) { set_modified(c.shard(1), 1700000000); },
         "omvik: SHARD: not the file the manifest records \\(" + stamp + "; found " + stamp +
             "\\); a copy keeps the times with cp -p or rsync -t\n",
         false},
        {"index missing", [](const Collection& c) { fs::remove(c.shard(1) + ".index"); },
         "omvik: SHARD\\.index: the index is missing \\(No such file or directory\\); run `omvik build SHARD` \\(or add "
         "--build\\)\n",
         true},
        {"index damaged",
         [](const Collection& c) {
             fs::resize_file(c.shard(1) + ".index", 20);
             // With the sidecar gone, the expected message is about the index itself; the last
             // case keeps the sidecar and expects a message about that.
             fs::remove(c.shard(1) + ".index.omvik");
         },
         "omvik: SHARD\\.index: the index is damaged: .*; run `omvik build SHARD` \\(or add --build\\)\n", true},
        {"index older than its shard",
         [](const Collection& c) {
             set_modified(c.shard(1) + ".index", 1000000000);
             fs::remove(c.shard(1) + ".index.omvik");
         },
         "omvik: SHARD\\.index: the index is older than its database; run `omvik build SHARD` \\(or add --build\\)\n",
         true},
        {"index of another shard",
         [](const Collection& c) {
             // copy_file would fail on the existing index without overwrite_existing. The copied
             // index is whole, but the sidecar beside it still belongs to the index that was
             // replaced, and that mismatch is what gets reported.
             fs::copy_file(c.shard(0) + ".index", c.shard(1) + ".index", fs::copy_options::overwrite_existing);
         },
         "omvik: SHARD\\.index\\.omvik: the index's sidecar is stale: .*\n", true},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        Collection collection(kSmallDb, 2);
        write_file(collection.dir().file("q.txt"), kCarbonOxygen);
        damage.apply(collection);
        // The path goes in escaped, so that its dots match only dots. The pattern for a missing
        // index then matches a message about shards/shard-1.txt.index.
        const std::string pattern = std::regex_replace(damage.err_pattern, std::regex("SHARD"), escaped("shards/shard-1.txt"));
        // The same refusal is expected when all shards are queried, when shard 1 is asked for
        // alone, and when the answers go to a run. Shard 0 is undamaged, but its records must not
        // come out as half an answer.
        for (const char* how : {"shards/manifest.tsv q.txt", "shards/manifest.tsv --shard 1 q.txt",
                                "shards/manifest.tsv --run r q.txt"}) {
            RunResult r = omvik_in(collection.dir().path(), std::string("query ") + how);
            EXPECT_EQ(r.status, 2) << how;
            EXPECT_EQ(r.out, "") << how;
            EXPECT_TRUE(std::regex_match(r.err, std::regex(pattern))) << how << "\n" << r.err;
        }
        EXPECT_FALSE(fs::exists(collection.result("r", 1)));
        RunResult built = omvik_in(collection.dir().path(), "query --build -q shards/manifest.tsv q.txt");
        // With --build a spoiled index is made anew and the query succeeds. A spoiled shard still
        // ends in status 2, since a new index does not make it the file the manifest records.
        EXPECT_EQ(built.status, damage.build_mends ? 0 : 2) << built.err;
        if (damage.build_mends) {
            EXPECT_EQ(built.out, omvik_in(collection.dir().path(), "query db.txt q.txt").out);
        }
    }
}

TEST(QueryOfAManifest, RefusesAManifestNamingFilesOutsideItsFolder) {
    TempDir dir;
    write_file(dir.file("db.txt"), kSmallDb);
    write_file(dir.file("q.txt"), kCarbonOxygen);
    ASSERT_EQ(omvik_in(dir.path(), "build -q db.txt").status, 0);
    fs::create_directory(dir.file("shards"));
    write_file(dir.file("shards/manifest.tsv"),
               "omvik-manifest\t1\nshard\tfirst_graph\tgraphs\tbytes\tmodified\tfingerprint\n../db.txt\t0\t6\t100\t"
               "1700000000.000000000\tcrc32:00000000\nend\t1\n");
    RunResult r = omvik_in(dir.path(), "query shards/manifest.tsv q.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "omvik: shards/manifest.tsv: line 3: the shard name '../db.txt' is not a file of the manifest's "
                     "own folder (it must not be empty, hold a '/', a \"..\" or a control byte)\n");
    EXPECT_EQ(omvik_in(dir.path(), "info shards/manifest.tsv").err, r.err);
    EXPECT_EQ(omvik_in(dir.path(), "build shards/manifest.tsv").err, r.err);
}

TEST(InfoOfAManifest, TellsASubstitutedShardByItsFingerprintWithCheck) {
    Collection collection(kSmallDb, 2);
    std::string changed = read_file(collection.shard(0));
    changed[changed.find("Na")] = 'K';
    substitute_keeping_stamp(collection.shard(0), changed);
    // Size and time are all a query looks at; the fingerprint costs a read of every byte.
    EXPECT_EQ(omvik_in(collection.dir().path(), "info shards/manifest.tsv").status, 0);
    RunResult checked = omvik_in(collection.dir().path(), "info --check shards/manifest.tsv");
    EXPECT_EQ(checked.status, 2);
    EXPECT_EQ(checked.out, "");
    EXPECT_NE(checked.err.find("shards/shard-0.txt: its content is not what the manifest records"), std::string::npos)
        << checked.err;
}

TEST(InfoOfAManifest, FailsWithCheckWhenAShardsIndexCannotAnswer) {
    Collection collection(kSmallDb, 2);
    // The shard is untouched and only its index looks old, so plain info reports it as stale and
    // still exits with 0. With --check the same state gives 2.
    set_modified(collection.shard(1) + ".index", 1000000000);
    RunResult plain = omvik_in(collection.dir().path(), "info shards/manifest.tsv");
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.out.find("shards/shard-1.txt.index: stale"), std::string::npos) << plain.out;
    RunResult checked = omvik_in(collection.dir().path(), "info --check shards/manifest.tsv");
    EXPECT_EQ(checked.status, 2);
    EXPECT_NE(checked.out.find("shards/shard-0.txt.index.omvik: fresh\n"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("shards/shard-1.txt.index.omvik: stale"), std::string::npos) << checked.out;
}

TEST(QueryOfAManifest, RefusesWhatAShardedRunCannotTake) {
    Collection collection(kSmallDb, 3);
    write_file(collection.dir().file("q.txt"), kCarbonOxygen);
    struct Case {
        std::string args;
        std::string first_line;
    };
    // Three shards have the numbers 0 to 2, so 3 is the first out of range. The other cases pair a
    // manifest option with a plain database, give queries or a run name that cannot be used, or
    // combine options that exclude each other.
    const Case cases[] = {
        {"query shards/manifest.tsv --shard 3 q.txt",
         "omvik: shards/manifest.tsv: has no shard 3 (its shards are 0 to 2)"},
        {"query shards/manifest.tsv --plan - < q.txt",
         "omvik: (standard input): cannot be handed to the shards' commands; give the queries as a file"},
        {"query db.txt --plan q.txt", "omvik: db.txt: a database, not a manifest: --plan takes the manifest omvik shard writes"},
        {"query db.txt --shard 0 q.txt",
         "omvik: db.txt: a database, not a manifest: --shard takes the manifest omvik shard writes"},
        {"build db.txt --plan", "omvik: db.txt: a database, not a manifest: --plan takes the manifest omvik shard writes"},
        {"query shards/manifest.tsv --run ../x q.txt",
         "omvik: --run: expected a run name of 1 to 64 letters, digits, '-', '_' and '.', not beginning with '.', "
         "found '../x'; see omvik query --help"},
        {"query shards/manifest.tsv --plan -o out.txt q.txt", "omvik: --output excludes --plan; see omvik query --help"},
        {"query shards/manifest.tsv --run r --stats s.jsonl q.txt", "omvik: --stats excludes --run; see omvik query --help"},
        {"query shards/manifest.tsv --plan --shard 1 q.txt", "omvik: --plan excludes --shard; see omvik query --help"},
    };
    for (const Case& c : cases) {
        RunResult r = omvik_in(collection.dir().path(), c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line) << c.args;
    }
    // Two of the cases pass --run, and neither may create the runs folder before it is refused.
    EXPECT_FALSE(fs::exists(collection.dir().file("shards/runs")));
}

// A run `r` of every shard of a collection of three, to damage.
class MergeOfARun : public ::testing::Test {
protected:
    // The ASSERT macros of gtest cannot be used in a constructor, so EXPECT checks the run, and a
    // failure here does not stop the test body.
    MergeOfARun() : collection_(kSmallDb, 3) {
        write_file(collection_.dir().file("q.txt"), kCarbonOxygen + "#q2 1 C 0\n");
        EXPECT_EQ(run("query --run r shards/manifest.tsv q.txt").status, 0);
        // A refused merge has to leave this text alone, which shows that it does not empty or
        // replace the output file beforehand.
        write_file(collection_.dir().file("out.txt"), "an earlier answer\n");
    }
    RunResult run(const std::string& args) const { return omvik_in(collection_.dir().path(), args); }
    // Merges, expecting a refusal whose standard error matches `pattern`
    // (RESULT<i> standing for shard i's result) and no output written.
    void expect_refused(const std::string& pattern) const {
        RunResult r = run("merge shards/manifest.tsv --run r -o out.txt");
        // RESULT0 to RESULT2 become the escaped paths of the three results, such as
        // shards/runs/r/shard-0.tsv. The name of a fourth shard would not be filled in.
        std::string whole = pattern;
        for (std::size_t i = 0; i < 3; ++i)
            whole = std::regex_replace(whole, std::regex("RESULT" + std::to_string(i)), escaped("shards/runs/r/shard-" + std::to_string(i) + ".tsv"));
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(std::regex_match(r.err, std::regex(whole))) << r.err;
        EXPECT_EQ(read_file(collection_.dir().file("out.txt")), "an earlier answer\n");
        EXPECT_EQ(run("merge shards/manifest.tsv --run r").out, "");
    }

    // gtest makes a new fixture object for each test, so each one damages a run and a folder of
    // its own.
    Collection collection_;
};

TEST_F(MergeOfARun, RefusesEachMissingShardResultByName) {
    // Shards 0 and 2 go and shard 1 stays, so the merge has to go on past the first missing result
    // and list both, in shard order.
    fs::remove(collection_.result("r", 0));
    fs::remove(collection_.result("r", 2));
    expect_refused(
        "omvik: RESULT0: missing \\(its task has not finished, or was stopped\\); rerun shard 0's command of the plan\n"
        "omvik: RESULT2: missing \\(its task has not finished, or was stopped\\); rerun shard 2's command of the plan\n");
}

TEST_F(MergeOfARun, RefusesAShardResultCutShortOrDamaged) {
    const std::string whole = read_file(collection_.result("r", 1));
    // An empty file, half a file, and one that lacks just its last byte, the line break of the
    // trailer. Each is cut from the copy in whole, so the cuts do not build on one another.
    for (std::size_t length : {std::size_t{0}, whole.size() / 2, whole.size() - 1}) {
        write_file(collection_.result("r", 1), whole.substr(0, length));
        expect_refused("omvik: RESULT1: cut short: .*; rerun shard 1's command of the plan\n");
    }
    std::string flipped = whole;
    // One digit takes the place of another, so length, line count and trailer stay right and it is
    // the checksum that tells.
    flipped[flipped.find("0:")] = '7';
    write_file(collection_.result("r", 1), flipped);
    expect_refused("omvik: RESULT1: damaged: its bytes do not match its trailer's checksum; rerun shard 1's command of "
                   "the plan\n");
}

TEST_F(MergeOfARun, RefusesAShardResultOfAnotherShardRunOrManifest) {
    fs::copy_file(collection_.result("r", 0), collection_.result("r", 2), fs::copy_options::overwrite_existing);
    expect_refused("omvik: RESULT2: is the result of shard 0 of 3; rerun shard 2's command of the plan\n");

    // The same run name given to another query.
    ASSERT_EQ(run("query --run r --count --shard 2 shards/manifest.tsv q.txt").status, 0);
    expect_refused("omvik: RESULT2: answers other queries or options than RESULT0; rerun shard 2's command of the "
                   "plan\n");

    ASSERT_EQ(run("query --run other --shard 2 shards/manifest.tsv q.txt").status, 0);
    fs::copy_file(collection_.result("other", 2), collection_.result("r", 2), fs::copy_options::overwrite_existing);
    expect_refused("omvik: RESULT2: is a result of the run other; rerun shard 2's command of the plan\n");

    ASSERT_EQ(run("query --run r shards/manifest.tsv q.txt").status, 0);
    write_file(collection_.dir().file("more.txt"), kCarbonOxygen);
    ASSERT_EQ(run("shard -q --append more.txt shards/manifest.tsv").status, 0);
    // The append changed the manifest: the three results answer the earlier one, and the new shard
    // 3 has no result yet. One merge has to report both. expect_refused knows three paths, so the
    // message is searched here instead.
    RunResult after_append = run("merge shards/manifest.tsv --run r");
    EXPECT_EQ(after_append.status, 2);
    EXPECT_NE(after_append.err.find("shards/runs/r/shard-0.tsv: answers another manifest than shards/manifest.tsv"),
              std::string::npos)
        << after_append.err;
    EXPECT_NE(after_append.err.find("shards/runs/r/shard-3.tsv: missing"), std::string::npos) << after_append.err;
}

TEST_F(MergeOfARun, TakesTheNewestRunAndSaysWhenThereIsNone) {
    // The two runs differ in --count, so the output tells which one the merge took. The time of
    // the run's folder decides: r is set back, so newer is taken; then newer is set 100000000
    // seconds before r, and r is taken.
    ASSERT_EQ(run("query --run newer --count shards/manifest.tsv q.txt").status, 0);
    set_modified(collection_.dir().file("shards/runs/r"), 1700000000);
    EXPECT_EQ(run("merge shards/manifest.tsv").out, run("query --count db.txt q.txt").out);
    set_modified(collection_.dir().file("shards/runs/newer"), 1600000000);
    EXPECT_EQ(run("merge shards/manifest.tsv").out, run("query db.txt q.txt").out);

    fs::remove_all(collection_.dir().file("shards/runs"));
    RunResult none = run("merge shards/manifest.tsv");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "omvik: shards/runs: holds no run: run the commands of `omvik query --plan` first\n");
}

TEST_F(MergeOfARun, ExitsAsTheQueryOfTheWholeDatabaseDoes) {
    RunResult merged = run("merge shards/manifest.tsv --run r -o out.txt");
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(read_file(collection_.dir().file("out.txt")), run("query db.txt q.txt").out);

    // A shard whose answer a timeout cut makes the merged answer incomplete.
    std::string cut = read_file(collection_.result("r", 1));
    // The text replaced is 10 characters long, both tabs included. The checksum covers the lines
    // before the trailer and not the trailer itself, so the changed result still passes as
    // undamaged.
    cut.replace(cut.find("\tstatus=0\t"), 10, "\tstatus=3\t");
    write_file(collection_.result("r", 1), cut);
    RunResult incomplete = run("merge shards/manifest.tsv --run r");
    EXPECT_EQ(incomplete.status, 3) << incomplete.err;
    EXPECT_EQ(incomplete.out, run("query db.txt q.txt").out);

    write_file(collection_.dir().file("none.txt"), "#q 2 Xe Xe 1 0 1\n");
    // The task wrote its answer: it succeeds; the merge says none was found.
    ASSERT_EQ(run("query --run none --count --total shards/manifest.tsv none.txt").status, 0);
    RunResult nothing = run("merge shards/manifest.tsv --run none");
    EXPECT_EQ(nothing.status, 1) << nothing.err;
    // One record for query 0, with the shards' counts of 0 added up; having found nothing, the
    // merge exits with 1.
    EXPECT_EQ(nothing.out, "0\t0\n");
}

}  // namespace
