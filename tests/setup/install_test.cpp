// cmake --install into a fresh prefix: the programs and the runners' scripts
// in its bin/, and the installed omvik answering from there, omvik-chem
// found beside it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// One install, made once for the suite into a temporary prefix, is shared by the tests through
// static members, and each test starts by checking that it succeeded. The tests then look at what
// lies in bin/ or run the installed program in a scratch folder. The example's answer is compared
// with that of kOmvik, run on the same files.
const std::string kOmvik = OMVIK;
const std::string kSourceDir = OMVIK_SOURCE_DIR;

class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = new TempDir;
        // The prefix "." is taken from the folder the command runs in, which is the temporary one.
        const RunResult r = run_in(prefix_->path().string(), std::string("'") + CMAKE_COMMAND + "' --install '" +
                                                                 OMVIK_BUILD_DIR + "' --prefix .");
        // The outcome is only stored here; SetUp turns it into a failure that shows cmake's own
        // messages.
        install_status_ = r.status;
        install_err_ = r.err;
    }
    static void TearDownTestSuite() { delete prefix_; }

    // A fatal failure in SetUp keeps the test's body from running, so no test examines a
    // half-filled bin/.
    void SetUp() override { ASSERT_EQ(install_status_, 0) << install_err_; }

    static fs::path bin() { return prefix_->path() / "bin"; }
    // The installed omvik run in `dir`, with nothing else on PATH.
    static RunResult omvik_in(const TempDir& dir, const std::string& args) {
        return run_in(dir.path().string(), "PATH=/nonexistent '" + (bin() / "omvik").string() + "' " + args);
    }

    static TempDir* prefix_;
    static int install_status_;
    static std::string install_err_;
};

TempDir* Installed::prefix_ = nullptr;
int Installed::install_status_ = -1;
std::string Installed::install_err_;

// The file type is checked too, because access() with X_OK also succeeds on a directory that may
// be entered.
bool is_executable(const fs::path& path) { return fs::is_regular_file(path) && ::access(path.c_str(), X_OK) == 0; }

TEST_F(Installed, PutsTheProgramsAndTheRunnersScriptsInBin) {
    for (const char* program : {"omvik", "omvik_console", "omvik_console_nodesets"})
        EXPECT_TRUE(is_executable(bin() / program)) << program;
#ifdef OMVIK_RDKIT_VERSION
    EXPECT_TRUE(is_executable(bin() / "omvik-chem"));
#endif
    // The list comes from the source folder, so a script added there is checked without a change
    // here.
    for (const auto& entry : fs::directory_iterator(kSourceDir + "/scripts")) {
        const fs::path name = entry.path().filename();
        if (name.extension() == ".sh") {
            EXPECT_TRUE(is_executable(bin() / name)) << name;
        }
    }
    // It serves a source tree only.
    EXPECT_FALSE(fs::exists(bin() / "install-deps"));
}

TEST_F(Installed, AnswersTheExampleAsTheBuiltOmvikDoes) {
    TempDir dir;
    fs::copy_file(kSourceDir + "/examples/molecules.txt", dir.file("molecules.txt"));
    fs::copy_file(kSourceDir + "/examples/query.txt", dir.file("query.txt"));
    const RunResult built = omvik_in(dir, "build -q molecules.txt");
    EXPECT_EQ(built.status, 0) << built.err;
    const RunResult answer = omvik_in(dir, "query molecules.txt query.txt --names");
    EXPECT_EQ(answer.status, 0) << answer.err;
    EXPECT_EQ(answer.out, run_in(dir.path().string(), kOmvik + " query molecules.txt query.txt --names").out);
    // Two empty answers would compare equal above, so the example must also yield something.
    EXPECT_NE(answer.out, "");
}

TEST_F(Installed, FindsItsHelperBesideIt) {
#ifndef OMVIK_RDKIT_VERSION
    GTEST_SKIP() << "omvik was built without RDKit: there is no helper to find";
#endif
    TempDir dir;
    const RunResult version = omvik_in(dir, "--version");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_NE(version.out.find("RDKit " OMVIK_RDKIT_VERSION " (" + (bin() / "omvik-chem").string() + ")\n"),
              std::string::npos)
        << version.out;
    write_file(dir.file("mols.smi"), "CCO ethanol\nc1ccccc1 benzene\nCC(=O)O acetic acid\n");
    const RunResult answer = omvik_in(dir, "query -q --build mols.smi --smiles CO --names --graphs");
    EXPECT_EQ(answer.status, 0) << answer.err;
    // Ethanol and acetic acid hold a carbon bonded to an oxygen, benzene has no oxygen; the space
    // in a name is written as %20.
    EXPECT_EQ(answer.out, "0\tethanol\n0\tacetic%20acid\n");
}

}  // namespace
