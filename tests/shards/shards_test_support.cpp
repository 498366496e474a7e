/*
 * Builds the inputs and shell commands that tests of sharded collections run. Commands go through
 * testing_support::run_in, which hands them to a shell, so paths are put through shell_word before
 * they are joined into a line. A Collection is made by three omvik runs in its own temporary
 * folder, each reading what the one before wrote. The remaining helpers pick sample data and take
 * printed text apart.
 */
#include "tests/shards/shards_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace shards_testing {

std::string sample_db() {
    return std::filesystem::exists(kMolecules) ? testing_support::read_file(kMolecules.string()) : kSmallDb;
}

bool have(const std::string& program) { return testing_support::run_in("/", "command -v " + program).status == 0; }

std::string with_stand_in_sbatch(const TempDir& dir, const std::string& job) {
    std::filesystem::create_directory(dir.file("bin"));
    testing_support::write_file(dir.file("bin/sbatch"), "#!/bin/sh\necho \"$@\" >> \"$SBATCH_CALLS\"\necho " + job + "\n");
    std::filesystem::permissions(dir.file("bin/sbatch"), std::filesystem::perms::owner_all);
    // The double quotes leave $PATH for the shell to expand, so the other programs stay reachable
    // behind the new bin folder.
    return "PATH=" + shell_word(dir.file("bin")) + ":\"$PATH\" SBATCH_CALLS=" + shell_word(dir.file("calls.txt")) +
           " OMVIK=" + shell_word(kOmvik) + " ";
}

std::string shell_word(const std::string& text) {
    std::string out = "'";
    // A single quote cannot appear inside single quotes, so each one closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

RunResult omvik_in(const std::filesystem::path& dir, const std::string& args) {
    return testing_support::run_in(dir.string(), kOmvik + " " + args);
}

std::string molecule_queries() {
#ifdef OMVIK_SANITIZED
    constexpr std::size_t kStride = 3;
#else
    constexpr std::size_t kStride = 1;
#endif
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kSharedData / "queries" / "molecules_small"))
        if (entry.path().extension() == ".txt") files.push_back(entry.path().string());
    // Directory order is unspecified; sorting first makes the stride pick the same files on each
    // run. With seven files and a stride of 3 it takes indexes 0, 3 and 6.
    std::sort(files.begin(), files.end());
    std::string args;
    for (std::size_t i = 0; i < files.size(); i += kStride) args += " " + shell_word(files[i]);
    return args;
}

Collection::Collection(const std::string& db_text, std::size_t shards) {
    testing_support::write_file(db(), db_text);
    RunResult built = omvik_in(dir_.path(), "build -q db.txt");
    // Expectations, since gtest's fatal assertions cannot be used in a constructor. A failed step
    // is reported with its stderr and the next one still runs.
    EXPECT_EQ(built.status, 0) << built.err;
    RunResult cut = omvik_in(dir_.path(), "shard -q db.txt --into " + std::to_string(shards) + " -o shards");
    EXPECT_EQ(cut.status, 0) << cut.err;
    RunResult indexed = omvik_in(dir_.path(), "build -q shards/manifest.tsv");
    EXPECT_EQ(indexed.status, 0) << indexed.err;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string run_of(const std::string& plan) {
    const std::string key = "--run '";
    const std::size_t at = plan.find(key);
    if (at == std::string::npos) return {};
    const std::size_t start = at + key.size();
    // Without a closing quote the length is huge and substr stops at the end of the text.
    return plan.substr(start, plan.find('\'', start) - start);
}

}  // namespace shards_testing
