// A newline in anything a plan line carries (the manifest's folder, a query
// file's name, an option's value) would end the line inside its quotes and
// make the rest a command of its own for every runner that takes a line as
// a command. The plan refuses such a value, and no runner the project ships
// runs anything.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/shards/shards_test_support.h"

using namespace shards_testing;
using testing_support::read_file;
using testing_support::run_in;
using testing_support::write_file;
namespace fs = std::filesystem;

namespace {

bool anything_ran(const fs::path& top) {
    for (const auto& entry : fs::recursive_directory_iterator(top))
        if (entry.path().filename().string().rfind("PWNED", 0) == 0) return true;
    return false;
}

TEST(PlanLines, RefuseAValueWithANewlineAndNoRunnerRunsWhatFollowsIt) {
    struct Case {
        std::string folder;
        std::string query_file;
        std::string options;
        std::string refused;  // as the message shows it
    };
    const Case cases[] = {
        {"x\ntouch PWNED #", "q.txt", "", "/x\\ntouch PWNED #/manifest.tsv'"},
        {"shards", "q\ntouch PWNED_query #.txt", "", "/q\\ntouch PWNED_query #.txt'"},
        {"shards", "q.txt", "--name-field " + shell_word("ID\ntouch PWNED #"), "$'ID\\ntouch PWNED #'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " " + c.query_file + " " + c.options);
        TempDir top;
        const fs::path& dir = top.path();
        write_file(top.file("db.txt"), kSmallDb);
        write_file(top.file(c.query_file), "#q 1 C 0\n");
        write_file(top.file("hosts"), ":\n");
        const std::string manifest = shell_word(c.folder + "/manifest.tsv");
        ASSERT_EQ(omvik_in(dir, "shard -q db.txt --into 2 -o " + shell_word(c.folder)).status, 0);
        ASSERT_EQ(omvik_in(dir, "build -q " + manifest).status, 0);
        const std::string question = manifest + " " + c.options + " " + shell_word(c.query_file);

        RunResult plan = omvik_in(dir, "query -q --plan " + question);
        EXPECT_EQ(plan.status, 2);
        EXPECT_EQ(plan.out, "");
        EXPECT_NE(plan.err.find(c.refused + " holds a control byte, which a plan line cannot carry (a newline would "
                                            "start another command); rename it or give another value\n"),
                  std::string::npos)
            << plan.err;
        write_file(top.file("plan.txt"), plan.out);

        // What the runners make of whatever the plan printed.
        run_in(dir.string(), "while IFS= read -r line; do sh -c \"$line\"; done < plan.txt");
        for (const char* task : {"0", "1", "2", "3"})
            run_in(dir.string(), std::string("SLURM_ARRAY_TASK_ID=") + task + " sh " +
                                     shell_word(kScripts + "/omvik-slurm-array.sh") + " plan.txt");
        const std::string omvik = "OMVIK=" + shell_word(kOmvik) + " ";
        if (have("parallel")) {
            RunResult parallel = run_in(dir.string(), omvik + "sh " + shell_word(kScripts + "/omvik-parallel.sh") +
                                                          " hosts out.txt " + question);
            EXPECT_NE(parallel.status, 0);
        }
        RunResult submitted = run_in(dir.string(), with_stand_in_sbatch(top, "1") + "sh " +
                                                       shell_word(kScripts + "/omvik-slurm-submit.sh") + " out.txt " +
                                                       question);
        EXPECT_NE(submitted.status, 0);
        EXPECT_EQ(read_file(top.file("calls.txt")), "");
        if (c.options.empty()) {
            RunResult build_plan = omvik_in(dir, "build -q --plan " + manifest);
            // A build's plan carries the folder, not the queries.
            EXPECT_EQ(build_plan.status, c.folder == "shards" ? 0 : 2) << build_plan.err;
        }
        EXPECT_FALSE(anything_ran(dir));
    }
}

}  // namespace
