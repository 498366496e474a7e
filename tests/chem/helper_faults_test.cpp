// omvik with an omvik-chem that misbehaves: one that exits 0 having written
// nothing, fails without a word, hangs, or prints without end; omvik killed
// while the helper works; and a helper in the working folder reached through
// an empty PATH entry.

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

const char* const kMolecules = "CCO ethanol\nCO methanol\n";

// A folder with omvik in bin/ and, beside it, a stand-in omvik-chem
// running `script`.
class StandIn {
public:
    // omvik is copied rather than run from where it was built, because it looks for omvik-chem in
    // its own folder first and would otherwise find the real one.
    explicit StandIn(const std::string& script) {
        fs::create_directory(dir_.file("bin"));
        fs::copy_file(OMVIK, dir_.file("bin/omvik"));
        ts::write_file(dir_.file("bin/omvik-chem"), "#!/bin/sh\n" + script + "\n");
        // The script was written as plain text and needs the execute permission that owner_all
        // includes, or it could not be started.
        fs::permissions(dir_.file("bin/omvik-chem"), fs::perms::owner_all);
        ts::write_file(dir_.file("mols.smi"), kMolecules);
        // A text database needs no helper to be read, so in a query against it the helper is
        // started for the --smiles query alone.
        ts::write_file(dir_.file("db.txt"), "#g 2 C O 1 0 1\n");
    }
    const ts::TempDir& dir() const { return dir_; }
    // The relative path works because the command runs in the temporary folder, which also makes
    // the short file names in the messages predictable.
    ts::RunResult omvik(const std::string& args) const {
        return ts::run_in(dir_.path(), "bin/omvik " + args);
    }

private:
    ts::TempDir dir_;
};

TEST(HelperFaults, AHelperThatEndsWithoutItsReportIsAFailureThatNamesIt) {
    struct Case {
        std::string script;
        std::string said;
    };
    // Three ways of ending without a report: a success that wrote nothing, a plain failure, and
    // death by a signal, where $$ is the script's own process number.
    const Case cases[] = {
        {"exit 0", "omvik-chem exited with status 0 without reporting what it wrote"},
        {"exit 3", "omvik-chem failed with status 3 without saying why"},
        {"kill -9 $$", "omvik-chem was killed by signal 9 (Killed)"},
    };
    for (const Case& c : cases) {
        StandIn stand_in(c.script);
        // The earlier text shows that a failed helper leaves the output file untouched, even when
        // it exits with status 0.
        ts::write_file(stand_in.dir().file("out.txt"), "earlier");
        const ts::RunResult convert = stand_in.omvik("convert mols.smi -o out.txt");
        EXPECT_EQ(convert.status, 2) << c.script;
        EXPECT_EQ(convert.err, "omvik: mols.smi: " + c.said + "\n");
        EXPECT_EQ(ts::read_file(stand_in.dir().file("out.txt")), "earlier");
        // The same failure reached by the other route: the helper is now reading a query, so the
        // message begins with --smiles instead of a file name.
        const ts::RunResult query = stand_in.omvik("query db.txt --build --smiles CO");
        EXPECT_EQ(query.status, 2) << c.script;
        EXPECT_EQ(query.err, "omvik: --smiles: " + c.said + "\n");
    }
}

TEST(HelperFaults, BuildStampsNoOldConversionFreshWhenTheHelperWroteNothing) {
    StandIn stand_in("exit 0");
    // A conversion made by the real omvik and its helper, then the file changed.
    ASSERT_EQ(ts::run_in(stand_in.dir().path(), std::string(OMVIK) + " build -q mols.smi").status, 0);
    std::ofstream(stand_in.dir().file("mols.smi"), std::ios::app) << "CCCC butane\n";
    // The old conversion is still on disk and the helper exits 0. If that status were taken as
    // success, the old conversion would be stamped as matching the changed file, and butane would
    // quietly be left out of later answers.
    const ts::RunResult build = stand_in.omvik("build mols.smi");
    EXPECT_EQ(build.status, 2);
    EXPECT_EQ(build.err, "omvik: mols.smi: omvik-chem exited with status 0 without reporting what it wrote\n");
    // The real omvik is asked afterwards, as its refusal shows that the stamp still describes the
    // file before the change.
    const ts::RunResult later = ts::run_in(stand_in.dir().path(), std::string(OMVIK) + " query mols.smi --smiles CCCC");
    EXPECT_EQ(later.status, 2);
    EXPECT_NE(later.err.find("is stale"), std::string::npos) << later.err;
}

TEST(HelperFaults, AHelperThatHangsIsStoppedAtTheTimeout) {
    // exec puts sleep in the shell's place, so stopping the helper's process ends the sleep itself
    // and leaves no child behind.
    StandIn stand_in("exec sleep 5");
    const auto started = std::chrono::steady_clock::now();
    const ts::RunResult query = stand_in.omvik("query db.txt --build --smiles CO --timeout 0.5");
    EXPECT_EQ(query.status, 2);
    EXPECT_EQ(query.err, "omvik: --smiles: omvik-chem did not finish within 0.5 s (--timeout): stopped\n");
    // The helper's own end would take 5 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(HelperFaults, AHelperThatPrintsWithoutEndIsStopped) {
    // 300,000,000 bytes is more than 256 MiB, which is 268,435,456, yet it is finite, so the test
    // would end even if the limit failed. Any complaint from head about its cut-off output is
    // thrown away.
    StandIn stand_in("head -c 300000000 /dev/zero 2>/dev/null");
    const ts::RunResult query = stand_in.omvik("query db.txt --build --smiles CO");
    EXPECT_EQ(query.status, 2);
    EXPECT_EQ(query.err, "omvik: --smiles: omvik-chem wrote more than 256 MiB: stopped\n");
}

TEST(HelperFaults, AnEmptyPathEntryNeverRunsAHelperFromTheWorkingFolder) {
    // The script leaves a file as evidence, so the test can tell whether it ran at all, whatever
    // omvik reports.
    StandIn stand_in("touch ran");
    // The helper moves from beside omvik to the working folder, where only an empty PATH entry
    // could lead to it.
    fs::rename(stand_in.dir().file("bin/omvik-chem"), stand_in.dir().file("omvik-chem"));
    // An empty entry traditionally means the current folder. It can stand first, in the middle as
    // a doubled colon, or last, and each place is tried.
    for (const char* path : {":/usr/bin:/bin", "/usr/bin::/bin", "/usr/bin:/bin:"}) {
        const ts::RunResult run =
            ts::run_in(stand_in.dir().path(), std::string("PATH=") + path + " bin/omvik build mols.smi");
        EXPECT_EQ(run.status, 2) << path;
        EXPECT_NE(run.err.find("which is not installed beside omvik"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(stand_in.dir().file("ran"))) << path;
    }
}

// Whether a process runs whose command line holds `text`.
bool process_with(const std::string& text) {
    DIR* proc = ::opendir("/proc");
    bool found = false;
    // If /proc could not be opened, the null handle ends the loop at once and the answer is false.
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        // The arguments in cmdline are separated by NUL bytes, so the text looked for must lie
        // within a single argument.
        const std::string line = ts::read_file(std::string("/proc/") + entry->d_name + "/cmdline");
        if (line.find(text) != std::string::npos) found = true;
    }
    if (proc) ::closedir(proc);
    return found;
}

TEST(HelperFaults, KillingOmvikKillsItsHelperBeforeItWritesAnything) {
    ts::TempDir dir;
    std::string many;
    // 100,000 molecules on one thread give the helper enough work to be still busy when omvik is
    // killed.
    for (int i = 0; i < 100000; ++i) many += "c1ccccc1CC(=O)NCCO m" + std::to_string(i) + "\n";
    ts::write_file(dir.file("many.smi"), many);
    const std::string output = dir.file("out.txt");
    // omvik killed once its helper has started on the file; "[t]" keeps the
    // shell's own command line from matching.
    const ts::RunResult run = ts::run_in(
        dir.path(), std::string(OMVIK) + " convert -q -j 1 many.smi -o '" + output +
                        "' & p=$!; while ! grep -qa -- '--outpu[t]=" + output +
                        "' /proc/[0-9]*/cmdline 2>/dev/null; do sleep 0.01; done; kill -9 $p");
    // The shell returns the status of its last command, the kill, so 0 means that the signal could
    // be sent to omvik.
    ASSERT_EQ(run.status, 0) << run.err;
    bool gone = false;
    // Waits for at most 1,000 rounds of 10 ms, about 10 s, and stops as soon as no process has the
    // output path among its arguments.
    for (int wait = 0; wait < 1000 && !gone; ++wait) {
        gone = !process_with("--output=" + output);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
    // A short extra wait gives a late write time to appear before the output file is looked for.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(output));
}

}  // namespace
