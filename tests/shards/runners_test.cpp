// The plan's commands run by the runners people use: each line through the
// shell, whatever its paths hold; GNU parallel on this machine's job slots,
// with a task killed and rerun; the scripts of scripts/, for GNU parallel
// over a host list and for a Slurm job array (its tasks run here as Slurm
// would run them, one per SLURM_ARRAY_TASK_ID, and sbatch stood in for).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/shards/shards_test_support.h"

using namespace shards_testing;
using testing_support::read_file;
using testing_support::run_in;
using testing_support::write_file;
namespace fs = std::filesystem;

namespace {

// A plan is text with one shell command per shard, and the commands share a run name under which
// their results are stored and later merged. The tests split a collection, have the plan's
// commands carried out by some runner, merge the run and require the same bytes as the same query
// on the unsharded db.txt. The order matters: the plan comes first, then a finished task for every
// shard, then the merge, which refuses a run with a shard's result missing. Paths full of shell
// syntax, a killed task and a task number beyond the plan are tried on the way.
TEST(PlanLines, RunNothingButOmvikWhateverThePathsHold) {
    TempDir top;
    // The name holds a quote, both forms of command substitution and a semicolon. Wherever one
    // level of quoting were lost, a shell would run touch and leave a file named "ran" behind.
    const std::string odd = top.file("it's $(touch ran) `touch ran` ; touch ran");
    fs::create_directory(odd);
    write_file(odd + "/db.txt", kSmallDb);
    write_file(odd + "/q $(touch ran).txt", "#q 2 C O 1 0 1\n#q2 1 N 0\n");
    const std::string in_odd = "cd " + shell_word(odd) + " && " + shell_word(kOmvik) + " ";
    ASSERT_EQ(run_in(top.path().string(), in_odd + "build -q db.txt && " + shell_word(kOmvik) +
                                              " shard -q db.txt --into 3 -o shards && " + shell_word(kOmvik) +
                                              " build -q shards/manifest.tsv")
                  .status,
              0);

    for (const char* options : {"", "--count --format jsonl"}) {
        SCOPED_TRACE(options);
        RunResult plan = run_in(top.path().string(), in_odd + "query -q --plan " + options + " shards/manifest.tsv " +
                                                         shell_word("q $(touch ran).txt"));
        ASSERT_EQ(plan.status, 0) << plan.err;
        const std::vector<std::string> lines = lines_of(plan.out);
        ASSERT_EQ(lines.size(), 3u);
        const std::string run = run_of(plan.out);
        // The manifest and the query file were given relative to the odd folder, but the plan
        // writes them as full paths, so a line works from wherever a runner starts it. The options
        // come out in the plan's own order: --format stands before --count although they were
        // given the other way round.
        EXPECT_EQ(lines[1], shell_word(kOmvik) + " query " + shell_word(odd + "/shards/manifest.tsv") + " --shard '1' --run " +
                                shell_word(run) + (std::string(options).empty() ? "" : " --format 'jsonl' --count") + " --quiet " +
                                shell_word(odd + "/q $(touch ran).txt"));
        for (const std::string& line : lines) {
            // The line passes through two shells, the one that runs this command and the sh it
            // starts, so it is quoted once more as a whole. It runs from the top folder, where a
            // relative path would not be found.
            RunResult task = run_in(top.path().string(), "sh -c " + shell_word(line));
            // A task may end with 0 or 1; the refusals checked in these tests end with 2.
            EXPECT_LE(task.status, 1) << task.err;
        }
        RunResult merged = run_in(top.path().string(), in_odd + "merge shards/manifest.tsv --run " + shell_word(run));
        EXPECT_EQ(merged.status, 0) << merged.err;
        EXPECT_EQ(merged.out, run_in(top.path().string(), in_odd + "query " + options + " db.txt " +
                                                              shell_word("q $(touch ran).txt"))
                                  .out);
    }
    // A stray touch would write into the folder its shell was working in: the top one for the
    // tasks, the odd one for the plan and the merge.
    for (const fs::path& folder : {top.path(), fs::path(odd), fs::path(odd) / "shards"})
        EXPECT_FALSE(fs::exists(folder / "ran")) << folder;
}

// The same four commands are run from two files that differ only in the third line. The order of
// the lines must stay the same in both, because parallel's job log knows a job by its position.
TEST(GnuParallel, RunsThePlanAndRerunsTheTaskThatWasKilled) {
    if (!have("parallel")) GTEST_SKIP() << "GNU parallel is not installed";
    Collection collection(sample_db(), 4);
    const fs::path& dir = collection.dir().path();
    write_file(collection.dir().file("q.txt"), "#q 2 C O 1 0 1\n#q2 3 C C O 2 0 1 1 2\n");
    RunResult plan = omvik_in(dir, "query -q --plan shards/manifest.tsv q.txt");
    ASSERT_EQ(plan.status, 0) << plan.err;
    std::vector<std::string> lines = lines_of(plan.out);
    ASSERT_EQ(lines.size(), 4u);
    // The plan is saved before its third line is altered, so that the rerun below gets the command
    // without the limit.
    write_file(collection.dir().file("plan.txt"), plan.out);
    // The task of shard 2 may write no byte: the system kills it (SIGXFSZ)
    // at its first write, as a task is killed midway.
    lines[2] = "ulimit -f 0; " + lines[2];
    std::string killing;
    for (const std::string& line : lines) killing += line + "\n";
    write_file(collection.dir().file("killing.txt"), killing);

    RunResult first = run_in(dir.string(), "parallel -j 4 --joblog jobs.log < killing.txt");
    EXPECT_EQ(first.status, 1) << first.err;  // one task failed
    const std::string run = run_of(plan.out);
    // The killed task leaves nothing under the name of its result, and that absence is how the
    // merge knows that the shard is unfinished.
    EXPECT_FALSE(fs::exists(collection.result(run, 2)));
    // An older answer is put in place to show that a refused merge leaves the output file as it
    // was.
    write_file(collection.dir().file("out.txt"), "an earlier answer\n");
    RunResult refused = omvik_in(dir, "merge shards/manifest.tsv --run " + run + " -o out.txt");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "omvik: shards/runs/" + run +
                               "/shard-2.tsv: missing (its task has not finished, or was stopped); rerun shard 2's command of the "
                               "plan\n");
    EXPECT_EQ(read_file(collection.dir().file("out.txt")), "an earlier answer\n");

    // The job log lets parallel start the failed task alone.
    RunResult again = run_in(dir.string(), "parallel -j 4 --joblog jobs.log --resume-failed < plan.txt");
    // With --resume-failed, parallel takes the failed job's number from the log but its command
    // from the input, which is now plan.txt, so shard 2 runs without the limit.
    EXPECT_EQ(again.status, 0) << again.err;
    // Had the three finished tasks been run again as well, the log would hold nine lines.
    EXPECT_EQ(lines_of(read_file(collection.dir().file("jobs.log"))).size(), 6u);  // a header, four tasks, one rerun
    RunResult merged = omvik_in(dir, "merge shards/manifest.tsv --run " + run + " -o out.txt");
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(read_file(collection.dir().file("out.txt")), omvik_in(dir, "query db.txt q.txt").out);
}

// The script makes the plan, runs it and merges in one call, so the test never handles a run name.
// Its arguments are the host list and the output file, followed by those of an ordinary query.
TEST(ParallelScript, AnswersOverTheHostsOfAnSshloginFile) {
    if (!have("parallel")) GTEST_SKIP() << "GNU parallel is not installed";
    Collection collection(sample_db(), 3);
    const fs::path& dir = collection.dir().path();
    write_file(collection.dir().file("q.txt"), "#q 2 C O 1 0 1\n#q2 1 Xe 0\n");
    write_file(collection.dir().file("hosts"), ":\n");  // this machine
    // Without an index the task of shard 1 builds it (--build).
    fs::remove(collection.shard(1) + ".index");
    const std::string script = shell_word(kScripts + "/omvik-parallel.sh");
    RunResult r = run_in(dir.string(), "OMVIK=" + shell_word(kOmvik) + " " + script +
                                           " hosts out.txt shards/manifest.tsv --count --total q.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    // Each shard can count only its own graphs, so the counts and the total agree with the
    // unsharded answer only if the merge adds them up.
    EXPECT_EQ(read_file(collection.dir().file("out.txt")), omvik_in(dir, "query --count --total db.txt q.txt").out);
    // The index was removed above and nothing in the test rebuilds it, so its presence shows that
    // the task did.
    EXPECT_TRUE(fs::exists(collection.shard(1) + ".index"));
}

TEST(SlurmScripts, RunOneShardPerArrayTaskThenTheMerge) {
    Collection collection(sample_db(), 3);
    const fs::path& dir = collection.dir().path();
    write_file(collection.dir().file("q.txt"), "#q 2 C O 1 0 1\n#q2 3 C C O 2 0 1 1 2\n");
    const std::string environment = with_stand_in_sbatch(collection.dir(), "4242");
    RunResult submitted = run_in(dir.string(), environment + shell_word(kScripts + "/omvik-slurm-submit.sh") +
                                                   " out.txt shards/manifest.tsv --count q.txt");
    ASSERT_EQ(submitted.status, 0) << submitted.err;
    EXPECT_EQ(submitted.out, "array job 4242 (tasks 0-2)\nmerge job 4242\n");
    const std::vector<std::string> calls = lines_of(read_file(collection.dir().file("calls.txt")));
    ASSERT_EQ(calls.size(), 2u);
    const std::string manifest = collection.manifest();
    const std::string array_prefix = "--parsable --array=0-2 " + kScripts + "/omvik-slurm-array.sh " +
                                     collection.dir().file("shards/runs/");
    ASSERT_EQ(calls[0].substr(0, array_prefix.size()), array_prefix) << calls[0];
    // The plan file is the last word of the call, and the folder that holds it is named after the
    // run, which the merge needs.
    const std::string plan_file = calls[0].substr(calls[0].rfind(' ') + 1);
    const std::string run = fs::path(plan_file).parent_path().filename().string();
    // With afterok the merge starts only once all the array's tasks have ended with status 0. If
    // one fails, that can never happen, and --kill-on-invalid-dep=yes removes the merge job
    // instead of leaving it in the queue.
    EXPECT_EQ(calls[1], "--parsable --dependency=afterok:4242 --kill-on-invalid-dep=yes " + kScripts + "/omvik-slurm-merge.sh " + manifest + " " +
                            run + " out.txt");

    // The array's tasks, as Slurm starts them.
    for (int task = 0; task < 3; ++task) {
        RunResult r = run_in(dir.string(), "SLURM_ARRAY_TASK_ID=" + std::to_string(task) + " sh " +
                                               shell_word(kScripts + "/omvik-slurm-array.sh") + " " + shell_word(plan_file));
        // Each task has to end with exactly 0 here, unlike the bare plan lines, because afterok
        // takes any other status for a failure.
        EXPECT_EQ(r.status, 0) << r.err;
    }
    // Tasks count from 0, so a plan of three lines serves tasks 0 to 2, and 3 is the first without
    // a line. It must fail, not succeed with nothing done.
    RunResult beyond = run_in(dir.string(), "SLURM_ARRAY_TASK_ID=3 sh " + shell_word(kScripts + "/omvik-slurm-array.sh") +
                                                " " + shell_word(plan_file));
    EXPECT_EQ(beyond.status, 2);
    EXPECT_NE(beyond.err.find("no line for task 3"), std::string::npos) << beyond.err;

    // The merge gets the same three arguments that were recorded for its job: the manifest, the
    // run and the output file.
    RunResult merged = run_in(dir.string(), environment + "sh " + shell_word(kScripts + "/omvik-slurm-merge.sh") + " " +
                                                shell_word(manifest) + " " + shell_word(run) + " out.txt");
    EXPECT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(read_file(collection.dir().file("out.txt")), omvik_in(dir, "query --count db.txt q.txt").out);
}

}  // namespace
