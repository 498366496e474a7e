// A shard's task as a runner sees it: it succeeds once its answer is
// written, whatever that answer found, so that GNU parallel and Slurm rerun
// only the tasks that failed; the scripts' merge and resubmission; and the
// checks that keep a plan, a task and a merge from numbering graphs by a
// manifest that is not the shards' (touched shards, edited graph counts,
// forged answers), each said as what really happened; and a merge into a
// file clearing what a merge killed in its rename left.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/io/fingerprint.h"
#include "tests/shards/shards_test_support.h"

using namespace shards_testing;
using testing_support::read_file;
using testing_support::run_in;
using testing_support::write_file;
namespace fs = std::filesystem;

namespace {

// Sodium is in graph 1 alone: of three shards, only the first finds it.
const std::string kSodium = "#q 1 Na 0\n";
// Xenon is in no graph of either collection, so a query for it alone has an empty answer and its
// merge exits with 1.
const std::string kXenon = "#q 1 Xe 0\n";

// Runs the plan's lines one after another in dir, each in its own sh, as a runner would. A failing
// line does not stop the later ones. What comes back is the result of the last line that failed,
// or status 0 with empty output when every line succeeded, so a caller needs to check the status
// alone.
RunResult each_line(const fs::path& dir, const std::string& plan) {
    RunResult all{0, "", ""};
    for (const std::string& line : lines_of(plan)) {
        // The line holds quotes of its own, so it is quoted once more to reach the inner sh as a
        // single argument.
        RunResult task = run_in(dir.string(), "sh -c " + shell_word(line));
        if (task.status != 0) all = task;
    }
    return all;
}

TEST(ShardTasks, SucceedOnceTheirAnswerIsWrittenWhateverItFound) {
    Collection collection(kSmallDb, 3);
    const fs::path& dir = collection.dir().path();
    struct Case {
        std::string query;
        // The exit status expected of the merge, not of the tasks: 0 when some shard found a
        // match, 1 when none did.
        int merged;
    };
    for (const Case& c : {Case{kSodium, 0}, Case{kXenon, 1}}) {
        SCOPED_TRACE(c.query);
        write_file(collection.dir().file("q.txt"), c.query);
        RunResult plan = omvik_in(dir, "query -q --plan shards/manifest.tsv q.txt");
        ASSERT_EQ(plan.status, 0) << plan.err;
        // For sodium two of the three tasks find nothing, for xenon all three, and still each must
        // exit with 0. If a task passed on the 1 of a query without a match, a runner would count
        // it as failed and rerun it for nothing.
        RunResult tasks = each_line(dir, plan.out);
        EXPECT_EQ(tasks.status, 0) << tasks.err;
        // The run's name is read back from the plan, since nothing here chose it. It is what ties
        // the merge to the answers the tasks have just written. The merge, unlike the tasks, does
        // tell a match from none in its status.
        RunResult merged = omvik_in(dir, "merge shards/manifest.tsv --run " + run_of(plan.out));
        EXPECT_EQ(merged.status, c.merged) << merged.err;
        EXPECT_EQ(merged.out, omvik_in(dir, "query db.txt q.txt").out);
    }
}

TEST(ShardTasks, RunByGnuParallelOverSevenShardsAllSucceed) {
    if (!have("parallel")) GTEST_SKIP() << "GNU parallel is not installed";
    Collection collection(sample_db(), 7);
    const fs::path& dir = collection.dir().path();
    // Sodium is in a few graphs, xenon in none: most shards find nothing.
    write_file(collection.dir().file("q.txt"), kSodium + kXenon);
    RunResult plan = omvik_in(dir, "query -q --plan shards/manifest.tsv q.txt");
    ASSERT_EQ(plan.status, 0) << plan.err;
    write_file(collection.dir().file("plan.txt"), plan.out);
    // GNU parallel exits with a status other than 0 when a job fails, so this one status speaks
    // for all seven tasks. With -j 4 they also overlap and may finish out of order, which the
    // merge has to put right.
    RunResult ran = run_in(dir.string(), "parallel -j 4 < plan.txt");
    EXPECT_EQ(ran.status, 0) << ran.err;
    RunResult merged = omvik_in(dir, "merge shards/manifest.tsv --run " + run_of(plan.out));
    // One query with a match is enough for 0: sodium is found, xenon is not.
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, omvik_in(dir, "query db.txt q.txt").out);
}

TEST(ShardTasks, AFailedTaskIsSaidToHaveFailedNotToBeUnfinished) {
    Collection collection(kSmallDb, 3);
    const fs::path& dir = collection.dir().path();
    write_file(collection.dir().file("q.txt"), kSodium);
    // Without its index, and without --build to make one, shard 1's task starts and then fails.
    // That sets it apart from shards 0 and 2, whose tasks are not started at all.
    fs::remove(collection.shard(1) + ".index");
    RunResult failed = omvik_in(dir, "query -q --run r --shard 1 shards/manifest.tsv q.txt");
    EXPECT_EQ(failed.status, 2);
    // The merge names all three missing answers at once instead of stopping at the first. The mark
    // the failed task left, shard-1.failed in the run's directory, is what lets it word shard 1
    // differently from the two that may still be running.
    RunResult refused = omvik_in(dir, "merge shards/manifest.tsv --run r");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              "omvik: shards/runs/r/shard-0.tsv: missing (its task has not finished, or was stopped); rerun shard 0's "
              "command of the plan\n"
              "omvik: shards/runs/r/shard-1.tsv: missing: its task failed (its messages are in the task's standard "
              "error); rerun shard 1's command of the plan\n"
              "omvik: shards/runs/r/shard-2.tsv: missing (its task has not finished, or was stopped); rerun shard 2's "
              "command of the plan\n");

    // Rerun as it should be, the task leaves no mark of the failure.
    ASSERT_EQ(omvik_in(dir, "query -q --run r --build shards/manifest.tsv q.txt").status, 0);
    EXPECT_FALSE(fs::exists(collection.dir().file("shards/runs/r/shard-1.failed")));
    EXPECT_EQ(omvik_in(dir, "merge shards/manifest.tsv --run r").out, omvik_in(dir, "query db.txt q.txt").out);
}

TEST(SlurmMergeScript, SucceedsWithTheAnswersStatusInItsLogAndFailsOnlyWhenNoAnswerIsWritten) {
    Collection collection(kSmallDb, 3);
    const fs::path& dir = collection.dir().path();
    write_file(collection.dir().file("found.txt"), kSodium);
    write_file(collection.dir().file("none.txt"), kXenon);
    // Four runs over one manifest are kept apart by their names alone. The first three write an
    // answer for each shard; the run named missing, further down, gets shard 0's alone.
    ASSERT_EQ(omvik_in(dir, "query -q --run found shards/manifest.tsv found.txt").status, 0);
    ASSERT_EQ(omvik_in(dir, "query -q --run none shards/manifest.tsv none.txt").status, 0);
    ASSERT_EQ(omvik_in(dir, "query -q --run cut shards/manifest.tsv found.txt").status, 0);
    // A shard's answer cut by --timeout, as its trailer records it.
    std::string cut = read_file(collection.result("cut", 2));
    // Shard 2 has no sodium, so its trailer says status=1. The pattern is 10 characters long with
    // its two tabs, and so is its replacement. Only the trailer changes, and the checksum there is
    // taken over the records before it, so the answer still reads as whole.
    cut.replace(cut.find("\tstatus=1\t"), 10, "\tstatus=3\t");
    write_file(collection.result("cut", 2), cut);
    ASSERT_EQ(omvik_in(dir, "query -q --run missing --shard 0 shards/manifest.tsv found.txt").status, 0);

    // The script's own exit status stands beside the log line that gives the merge's. Merge
    // statuses 0, 1 and 3 all leave an answer in out.txt, so the script turns them into 0 and
    // Slurm counts the job as done. Status 2 leaves no answer and is passed on, with nothing
    // printed to standard output.
    struct Case {
        std::string run;
        int status;
        std::string log;
    };
    const Case cases[] = {
        {"found", 0, "omvik merge: status 0: out.txt holds the answer, with a match\n"},
        {"none", 0, "omvik merge: status 1: out.txt holds the answer, no match\n"},
        {"cut", 0, "omvik merge: status 3: out.txt holds the answer, a shard's cut by --timeout\n"},
        {"missing", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        // Removed before each case, so that finding it afterwards can be credited to this case and
        // not to the one before.
        fs::remove(collection.dir().file("out.txt"));
        // OMVIK in the environment has the script run the program under test. The script is
        // started through sh, as its arguments the manifest, the run's name and the file to write.
        RunResult r = run_in(dir.string(), "OMVIK=" + shell_word(kOmvik) + " sh " +
                                               shell_word(kScripts + "/omvik-slurm-merge.sh") +
                                               " shards/manifest.tsv " + c.run + " out.txt");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.log);
        // The two must go together: out.txt is there exactly when the script says it succeeded.
        EXPECT_EQ(fs::exists(collection.dir().file("out.txt")), c.status == 0);
    }
}

TEST(SlurmSubmitScript, SubmittedAgainSendsOnlyTheTasksWithoutAnAnswerAndANewMerge) {
    Collection collection(kSmallDb, 3);
    const fs::path& dir = collection.dir().path();
    write_file(collection.dir().file("q.txt"), kSodium);
    // The prefix sends the script's sbatch calls to calls.txt, one line each, and has each
    // answered with job id 51. No Slurm is needed, and the arguments can be compared word for
    // word.
    const std::string submit = with_stand_in_sbatch(collection.dir(), "51") + "sh " +
                               shell_word(kScripts + "/omvik-slurm-submit.sh") + " out.txt shards/manifest.tsv q.txt";
    const std::string array = kScripts + "/omvik-slurm-array.sh";
    const std::string merge = kScripts + "/omvik-slurm-merge.sh " + collection.manifest();

    ASSERT_EQ(run_in(dir.string(), submit).status, 0);
    const std::vector<std::string> first = lines_of(read_file(collection.dir().file("calls.txt")));
    ASSERT_EQ(first.size(), 2u);
    // The plan's path is the last word of the array call, so all after the last space is taken.
    // This holds as long as the path has no space in it.
    const std::string plan = first[0].substr(first[0].rfind(' ') + 1);
    // The run is named by the directory that holds the plan: for a plan at x/abc/p the parent is
    // x/abc, and its last part, abc, is the run.
    const std::string run = fs::path(plan).parent_path().filename().string();
    // Array indices count from 0 as the shards do, so three shards make 0-2.
    EXPECT_EQ(first[0], "--parsable --array=0-2 " + array + " " + plan);
    // The merge waits for job 51, the array just submitted, and starts only if all its tasks exit
    // with 0. This is why a task that finds nothing must still succeed. With
    // --kill-on-invalid-dep=yes a failed task cancels the merge instead of leaving it pending for
    // good.
    EXPECT_EQ(first[1], "--parsable --dependency=afterok:51 --kill-on-invalid-dep=yes " + merge + " " + run + " out.txt");

    // Task 1 failed; tasks 0 and 2 wrote their answers.
    for (const char* task : {"0", "2"})
        ASSERT_EQ(run_in(dir.string(), std::string("SLURM_ARRAY_TASK_ID=") + task + " sh " + shell_word(array) + " " +
                                           shell_word(plan))
                      .status,
                  0);
    // Cleared so that the calls read next are those of the second submission alone.
    fs::remove(collection.dir().file("calls.txt"));
    // The same words are submitted again, and the plan and run must come out the same as before.
    // Under a new run name the answers of tasks 0 and 2 would not be found and all three would be
    // sent again.
    RunResult again = run_in(dir.string(), submit);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "array job 51 (tasks 1)\nmerge job 51\n");
    EXPECT_EQ(lines_of(read_file(collection.dir().file("calls.txt"))),
              (std::vector<std::string>{"--parsable --array=1 " + array + " " + plan,
                                        "--parsable --dependency=afterok:51 --kill-on-invalid-dep=yes " + merge + " " +
                                            run + " out.txt"}));

    // Every answer there: the merge alone, at once.
    ASSERT_EQ(run_in(dir.string(), "SLURM_ARRAY_TASK_ID=1 sh " + shell_word(array) + " " + shell_word(plan)).status, 0);
    fs::remove(collection.dir().file("calls.txt"));
    // With no array job to wait for, the merge must be sent without a dependency.
    EXPECT_EQ(run_in(dir.string(), submit).out, "merge job 51\n");
    EXPECT_EQ(lines_of(read_file(collection.dir().file("calls.txt"))),
              std::vector<std::string>{"--parsable " + merge + " " + run + " out.txt"});
}

TEST(PlanOfAManifest, RefusesATouchedShardBeforePrintingALine) {
    Collection collection(kSmallDb, 3);
    const fs::path& dir = collection.dir().path();
    write_file(collection.dir().file("q.txt"), kSodium);
    // The time moves on by five seconds and the bytes stay as they were, so the refusal rests on
    // the time alone.
    fs::last_write_time(collection.shard(1), fs::last_write_time(collection.shard(1)) + std::chrono::seconds(5));
    // Both commands are checked because each prints lines meant to be piped to a runner. Standard
    // output must stay empty: even one line printed before the refusal could start a task.
    for (const char* command : {"query -q --plan shards/manifest.tsv q.txt", "build -q --plan shards/manifest.tsv"}) {
        SCOPED_TRACE(command);
        RunResult plan = omvik_in(dir, command);
        EXPECT_EQ(plan.status, 2);
        EXPECT_EQ(plan.out, "");
        // The whole message has to match. Only what the manifest recorded is left open, since it
        // differs from one run of the test to the next.
        EXPECT_TRUE(std::regex_match(plan.err, std::regex("omvik: shards/shard-1.txt: not the file the manifest "
                                                          "records .*; a copy keeps the times with cp -p or rsync -t\n")))
            << plan.err;
    }
}

// The manifest with `graphs` graphs in shard 0 instead of 3, the first
// graphs of the later shards moved to fit, so that it reads as sound.
std::string with_shard_0_holding(const std::string& manifest, int graphs) {
    std::vector<std::string> lines = lines_of(manifest);
    // With 4 graphs in shard 0 this is 1: shard 1's first graph goes from 3 to 4 and shard 2's
    // from 5 to 6, so the numbers still follow on without a gap.
    const int moved = graphs - 3;
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // The first two lines and the last are not shard lines and pass through unchanged. Of a
        // three-shard manifest's six lines, those at 2, 3 and 4 are rewritten.
        if (i >= 2 && i + 1 < lines.size()) {
            std::vector<std::string> fields;
            // Splits the line at its tabs and keeps empty fields. After the last tab find gives
            // npos, so the rest of the line becomes the last field, and the break comes before
            // start could be worked out from npos.
            for (std::size_t start = 0, tab;; start = tab + 1) {
                tab = line.find('\t', start);
                fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
                if (tab == std::string::npos) break;
            }
            // The fields begin with the shard's name, its first graph and its number of graphs.
            // Shard 0 still starts at 0, so only its count changes; the later shards keep their
            // counts and move their start.
            if (i == 2) fields[2] = std::to_string(graphs);
            else fields[1] = std::to_string(std::stoi(fields[1]) + moved);
            line.clear();
            for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
        }
        text += line + "\n";
    }
    return text;
}

// `path`, a shard's answer, with its trailer's manifest identity replaced by
// the identity of the manifest `manifest`, as a forger would.
void answer_for_manifest(const std::string& path, const std::string& manifest) {
    omvik::Fingerprint identity;
    // The identity is the checksum of the manifest's bytes as they are now on disk, so the
    // manifest has to be written before this is called.
    identity.add(read_file(manifest));
    write_file(path, std::regex_replace(read_file(path), std::regex("manifest=crc32:[0-9a-f]{8}"),
                                        "manifest=" + identity.text()));
}

TEST(GraphCounts, OfTheManifestAreCheckedAgainstTheShardsInQueryPlanAndMerge) {
    Collection collection(kSmallDb, 3);
    const fs::path& dir = collection.dir().path();
    write_file(collection.dir().file("q.txt"), "#q 1 C 0\n");
    // The answers are made while the manifest is still true; once it is edited, the query itself
    // is refused.
    ASSERT_EQ(omvik_in(dir, "query -q --run r shards/manifest.tsv q.txt").status, 0);
    const std::string manifest = read_file(collection.manifest());
    // with_shard_0_holding takes shard 0 to hold 3 graphs. This stops the test with the manifest
    // shown if a change to the small database makes that untrue.
    ASSERT_NE(manifest.find("\nshard-0.txt\t0\t3\t"), std::string::npos) << manifest;
    write_file(collection.manifest(), with_shard_0_holding(manifest, 4));
    // With the new identity in their trailers the answers pass as this manifest's own, which
    // leaves the graph count as the thing for the merge to refuse.
    for (std::size_t shard = 0; shard < 3; ++shard) answer_for_manifest(collection.result("r", shard), collection.manifest());

    const std::string said = "omvik: shards/shard-0.txt: holds 3 graphs, the manifest records 4\n";
    // All four ways into the shards must give the same one line and print no records. The last
    // reads run r, answered before the edit; the third would start a run of its own.
    for (const char* command : {"query shards/manifest.tsv q.txt", "query --plan shards/manifest.tsv q.txt",
                                "query --run s --shard 0 shards/manifest.tsv q.txt", "merge shards/manifest.tsv --run r"}) {
        SCOPED_TRACE(command);
        RunResult r = omvik_in(dir, command);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, said);
    }
    // Without the shard's sidecar the count is read from the shard itself.
    fs::remove(collection.shard(0) + ".index.omvik");
    RunResult unsided = omvik_in(dir, "query -q shards/manifest.tsv q.txt");
    EXPECT_EQ(unsided.status, 2);
    EXPECT_EQ(unsided.err, said);
}

// `path`, a shard's answer, with `from` replaced by `to` in its records and
// its trailer's counts and checksum made to fit, as a forger would.
void forge(const std::string& path, const std::string& from, const std::string& to) {
    std::string text = read_file(path);
    // The search starts one character before the final newline, so it finds the newline that ends
    // the line before the trailer. In "a\nb\n" it starts at 2, finds 1, and the trailer starts at
    // 2. With no record before it the search gives npos, which plus 1 is 0, and the whole text is
    // the trailer.
    const std::size_t trailer_start = text.rfind('\n', text.size() - 2) + 1;
    std::string body = text.substr(0, trailer_start);
    std::string trailer = text.substr(trailer_start);
    const std::size_t at = body.find(from);
    // A failed ASSERT returns from this helper alone, before anything is written; the calling test
    // goes on with the answer as it was.
    ASSERT_NE(at, std::string::npos) << from;
    body.replace(at, from.size(), to);
    std::smatch bytes;
    ASSERT_TRUE(std::regex_search(trailer, bytes, std::regex("record_bytes=([0-9]+)")));
    // Signed, so that a shorter replacement takes bytes away. The largest total forged below has
    // 20 digits in place of 1, which adds 19.
    const long long record_bytes = std::stoll(bytes[1]) + static_cast<long long>(to.size()) -
                                   static_cast<long long>(from.size());
    trailer = std::regex_replace(trailer, std::regex("record_bytes=[0-9]+"), "record_bytes=" + std::to_string(record_bytes));
    omvik::Fingerprint checksum;
    // The checksum covers the records without the trailer, so it can be taken before it is put
    // into the trailer.
    checksum.add(body);
    trailer = std::regex_replace(trailer, std::regex("checksum=crc32:[0-9a-f]{8}"), "checksum=" + checksum.text());
    write_file(path, body + trailer);
}

TEST(MergeOfForgedAnswers, RefusesRecordsBeyondTheRunsQueriesOrTheShardsGraphsAndTotalsBeyond64Bits) {
    // Each case forges one thing that a fitting checksum cannot catch. Queries count from 0, so of
    // two queries number 2 is the first out of range. Graph 1 exists but is shard 0's, and graph
    // 40 is in no shard. A total of 18446744073709551615 still fits in 64 bits by itself and goes
    // beyond them only when another shard's matches are added, so that error names the query and
    // no single shard.
    struct Case {
        const char* options;
        std::size_t shard;
        std::string from, to;
        std::string err;
    };
    // Shard 1 holds graphs 3 and 4; the run has two queries.
    const Case cases[] = {
        {"", 1, "0\t4\t", "2\t4\t",
         "omvik: shards/runs/r/shard-1.tsv: damaged: line 1 answers query 2, the run has 2; rerun shard 1's command of "
         "the plan\n"},
        {"", 1, "0\t4\t", "0\t1\t",
         "omvik: shards/runs/r/shard-1.tsv: damaged: line 1 is not a record of one of the shard's graphs (3 to 4); "
         "rerun shard 1's command of the plan\n"},
        {"--format jsonl --graphs", 1, "\"graph\":4,", "\"graph\":40,",
         "omvik: shards/runs/r/shard-1.tsv: damaged: line 1 is not a record of one of the shard's graphs (3 to 4); "
         "rerun shard 1's command of the plan\n"},
        {"--count --total", 1, "0\t2\n", "0\t18446744073709551615\n",
         "omvik: the shards' totals of query 0 add up beyond 2^64 - 1 matches: an answer is not what its task "
         "wrote\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // A new collection for each case, so that no forged answer is carried into the next.
        Collection collection(kSmallDb, 3);
        const fs::path& dir = collection.dir().path();
        write_file(collection.dir().file("q.txt"), "#q 1 C 0\n#q2 1 O 0\n");
        ASSERT_EQ(omvik_in(dir, std::string("query -q --run r ") + c.options + " shards/manifest.tsv q.txt").status, 0);
        forge(collection.result("r", c.shard), c.from, c.to);
        // The refusal must come before out.txt is replaced or cut short: a user who merges again
        // keeps the earlier answer when the new one is not sound.
        write_file(collection.dir().file("out.txt"), "an earlier answer\n");
        RunResult r = omvik_in(dir, "merge shards/manifest.tsv --run r -o out.txt");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_file(collection.dir().file("out.txt")), "an earlier answer\n");
    }
}

TEST(MergeIntoAFile, ClearsTheTemporaryAMergeKilledInItsRenameLeft) {
    Collection collection(kSmallDb, 2);
    const fs::path& dir = collection.dir().path();
    write_file(collection.dir().file("q.txt"), kSodium);
    ASSERT_EQ(omvik_in(dir, "query -q --run r shards/manifest.tsv q.txt").status, 0);
    // A directory of its own, so that the listing at the end shows what the merge left and nothing
    // else.
    fs::create_directory(collection.dir().file("out"));
    const std::string left = collection.dir().file("out/.omvik-Kil1ed");
    write_file(left, "an answer that was never renamed\n");
    // Set an hour back, so that the file does not look like one a merge still at work is writing.
    fs::last_write_time(left, fs::last_write_time(left) - std::chrono::hours(1));
    RunResult merged = omvik_in(dir, "merge shards/manifest.tsv --run r -o out/answer.tsv");
    EXPECT_EQ(merged.status, 0) << merged.err;
    // The exact listing checks both halves at once: the answer has its final name, and neither the
    // old temporary nor one of this merge is left beside it.
    EXPECT_EQ(testing_support::files_in(collection.dir().file("out")), std::vector<std::string>{"answer.tsv"});
}

TEST(ManifestWithWindowsLineEnds, IsSaidToHaveThem) {
    Collection collection(kSmallDb, 2);
    write_file(collection.manifest(), std::regex_replace(read_file(collection.manifest()), std::regex("\n"), "\r\n"));
    // The database serves as the query file here. The manifest is refused, so what would be asked
    // of it does not matter.
    RunResult r = omvik_in(collection.dir().path(), "query shards/manifest.tsv db.txt");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "omvik: shards/manifest.tsv: line 1: ends with a carriage return: the manifest has Windows line ends "
              "(CRLF); give it back its '\\n' line ends (dos2unix)\n");
}

}  // namespace
