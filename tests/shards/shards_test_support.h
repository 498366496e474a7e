#pragma once
// What the end-to-end tests of sharded collections share: the programs and
// scripts under test, the shared sample data, and a collection cut into
// shards beside the database it was cut from.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace shards_testing {

using testing_support::RunResult;
using testing_support::TempDir;

inline const std::string kOmvik = OMVIK;
inline const std::string kScripts = OMVIK_SCRIPTS;

// Read-only data beside the project; the tests that read it skip without it.
inline const std::filesystem::path kSharedData = OMVIK_SHARED_DATA;
inline const std::filesystem::path kMolecules = kSharedData / "molecules_small_db.txt";
// Six small molecules, for tests that need no shared data.
inline const std::string kSmallDb =
    "#g0 3 C O C 2 0 1 1 2\n#g1 1 Na 0\n#g2 4 C C O N 3 0 1 1 2 2 3\n#g3 2 N O 1 0 1\n"
    "#g4 3 O C C 2 0 1 0 2\n#g5 4 C O N C 3 0 1 1 2 2 3\n";

// The shared molecules when they are there, else the small database.
std::string sample_db();

// Whether `program` is on PATH.
bool have(const std::string& program);

// sbatch stood in for, in DIR/bin: it notes each call's arguments, one
// line a call, in DIR/calls.txt and gives the job id `job`. Returns the
// environment words that put it first on PATH and take omvik from the
// build, to begin a command with.
std::string with_stand_in_sbatch(const TempDir& dir, const std::string& job);

// `text` single-quoted for the shell.
std::string shell_word(const std::string& text);

// omvik with `args` (already quoted as they need) in `dir`.
RunResult omvik_in(const std::filesystem::path& dir, const std::string& args);

// The query files of the shared molecules, sorted: every one, or under the
// sanitizers (some thirtyfold slower) every third; each quoted, joined by
// spaces.
std::string molecule_queries();

// A database `db.txt` in a folder of its own, indexed, and its shards: the
// folder `shards` made by `omvik shard --into K`, every shard indexed.
class Collection {
public:
    Collection(const std::string& db_text, std::size_t shards);
    const TempDir& dir() const { return dir_; }
    std::string db() const { return dir_.file("db.txt"); }
    std::string manifest() const { return dir_.file("shards/manifest.tsv"); }
    std::string shard(std::size_t i) const { return dir_.file("shards/shard-" + std::to_string(i) + ".txt"); }
    std::string result(const std::string& run, std::size_t i) const {
        return dir_.file("shards/runs/" + run + "/shard-" + std::to_string(i) + ".tsv");
    }

private:
    TempDir dir_;
};

// The lines of `text`, each without its '\n'.
std::vector<std::string> lines_of(const std::string& text);

// The run name a plan's lines carry (--run 'NAME').
std::string run_of(const std::string& plan);

}  // namespace shards_testing
