// omvik --version: omvik's version, then the line of the omvik-chem it finds
// (its version and RDKit's) with where it was found, or why there is none.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kOmvik = OMVIK;
const std::string kVersionLine = std::string("omvik ") + OMVIK_VERSION + "\n";

TEST(Version, NamesOmvikAndTheHelperBuiltBesideIt) {
    TempDir dir;
    const RunResult r = run_in(dir.path().string(), kOmvik + " --version");
    EXPECT_EQ(r.status, 0);
#ifdef OMVIK_RDKIT_VERSION
    EXPECT_EQ(r.out, kVersionLine + "omvik-chem " + OMVIK_VERSION + ", RDKit " + OMVIK_RDKIT_VERSION + " (" +
                         fs::path(kOmvik).parent_path().string() + "/omvik-chem)\n");
#else
    EXPECT_EQ(r.out, kVersionLine + "no omvik-chem: omvik was built without RDKit, which SMILES and SD files need "
                                    "(install " OMVIK_RDKIT_MISSING_PACKAGE " and build omvik again)\n");
#endif
    EXPECT_EQ(r.err, "");
}

// A copy of omvik alone in a folder, beside the helper `helper` (a shell
// script; none when empty), with nothing on PATH. A helper reports its end
// on descriptor 3, as omvik-chem does.
struct Helper {
    const char* name;
    const char* script;
    int status;
    const char* line;  // after omvik's own, "{bin}" for the copy's folder
    const char* err;
};

const Helper kHelpers[] = {
    {"None", "", 0,
     "no omvik-chem: SMILES and SD files are read by omvik-chem, which is not installed beside omvik (in {bin}) nor "
     "on PATH\n",
     ""},
    {"Answering", "echo 'omvik-chem 9.9.9, RDKit 2030.01.1'; echo 'done 0' >&3", 0, "omvik-chem 9.9.9, RDKit 2030.01.1 ({bin}/omvik-chem)\n",
     ""},
    // It says its own reason, as when it runs with another RDKit than it was built with.
    {"Refusing", "echo 'omvik: omvik-chem was built with RDKit 1 but runs with RDKit 2: rebuild omvik' >&2; echo failed >&3; exit 2", 2,
     "", "omvik: omvik-chem was built with RDKit 1 but runs with RDKit 2: rebuild omvik\n"},
    {"Killed", "kill -9 $$", 2, "", "omvik: omvik-chem was killed by signal 9 (Killed)\n"},
};

std::string with_bin(std::string text, const std::string& bin) {
    for (std::size_t at; (at = text.find("{bin}")) != std::string::npos;) text.replace(at, 5, bin);
    return text;
}

class VersionHelpers : public ::testing::TestWithParam<Helper> {};

TEST_P(VersionHelpers, SayWhatTheHelperIs) {
#ifndef OMVIK_RDKIT_VERSION
    GTEST_SKIP() << "omvik was built without RDKit: it looks for no helper";
#endif
    const Helper& helper = GetParam();
    TempDir dir;
    const fs::path bin = dir.path() / "bin";
    fs::create_directory(bin);
    fs::copy_file(kOmvik, bin / "omvik");
    if (*helper.script) {
        write_file((bin / "omvik-chem").string(), std::string("#!/bin/sh\n") + helper.script + "\n");
        fs::permissions(bin / "omvik-chem", fs::perms::owner_all);
    }
    const RunResult r = run_in(dir.path().string(), "PATH=/nonexistent bin/omvik --version");
    EXPECT_EQ(r.status, helper.status);
    EXPECT_EQ(r.out, kVersionLine + with_bin(helper.line, bin.string()));
    EXPECT_EQ(r.err, helper.err);
}

INSTANTIATE_TEST_SUITE_P(Helpers, VersionHelpers, ::testing::ValuesIn(kHelpers),
                         [](const ::testing::TestParamInfo<Helper>& test) { return std::string(test.param.name); });

}  // namespace
