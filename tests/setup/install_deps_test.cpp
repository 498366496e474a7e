// scripts/install-deps against stand-ins for dpkg-query, apt-get, sudo and
// id: it installs what is missing and nothing else, says so, goes through
// sudo for a user other than root, and is silent when nothing is missing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string kInstallDeps = std::string(OMVIK_SOURCE_DIR) + "/scripts/install-deps";

// The package lists are pasted into a shell for loop and so are separated by spaces; an empty list
// gives a loop that runs zero times.
struct System {
    const char* name;
    const char* missing;  // packages dpkg does not know
    const char* removed;  // packages removed but not purged: dpkg knows them
    const char* uid;
    bool has_sudo;
    bool apt_fails;
    // Put unquoted at the end of the command line, so an empty string passes no argument at all.
    const char* arguments;
    int status;
    const char* out;
    const char* err;
    const char* calls;  // the commands run, one a line
};

const System kSystems[] = {
    {"NothingMissing", "", "", "0", true, false, "", 0, "", "", ""},
    {"NothingMissingForCi", "", "", "0", true, false, "--ci", 0, "", "", ""},
    {"MissingInstalledAsRoot", "cmake parallel", "", "0", true, false, "", 0, "install-deps: installing cmake parallel\n",
     "",
     "apt-get update -qq (noninteractive)\n"
     "apt-get install -y -qq --no-install-recommends cmake parallel (noninteractive)\n"},
    {"RemovedButNotPurgedIsMissing", "", "libgtest-dev", "0", true, false, "", 0,
     "install-deps: installing libgtest-dev\n", "",
     "apt-get update -qq (noninteractive)\n"
     "apt-get install -y -qq --no-install-recommends libgtest-dev (noninteractive)\n"},
    {"MissingInstalledThroughSudo", "librdkit-dev", "", "1000", true, false, "", 0,
     "install-deps: installing librdkit-dev\n", "",
     "sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq\n"
     "apt-get update -qq (noninteractive)\n"
     "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends librdkit-dev\n"
     "apt-get install -y -qq --no-install-recommends librdkit-dev (noninteractive)\n"},
    {"MissingWithoutSudoNorRoot", "cmake", "", "1000", false, false, "", 1, "",
     "install-deps: missing: cmake; run this as root (sudo is not installed)\n", ""},
    {"CiPackagesOnlyWithCi", "clang", "", "0", true, false, "", 0, "", "", ""},
    {"CiPackagesWithCi", "clang libboost-graph-dev", "", "0", true, false, "--ci", 0,
     "install-deps: installing clang libboost-graph-dev\n", "",
     "apt-get update -qq (noninteractive)\n"
     "apt-get install -y -qq --no-install-recommends clang libboost-graph-dev (noninteractive)\n"},
    {"FailedInstallFails", "cmake", "", "0", true, true, "", 100, "install-deps: installing cmake\n", "",
     "apt-get update -qq (noninteractive)\n"
     "apt-get install -y -qq --no-install-recommends cmake (noninteractive)\n"},
    {"UnknownArgument", "", "", "0", true, false, "--all", 2, "", "usage: install-deps [--ci]\n", ""},
};

// The interpreter line and the owner's execute permission are both needed for the script under
// test to run the file as a command.
void write_program(const fs::path& path, const std::string& script) {
    write_file(path.string(), "#!/bin/sh\n" + script);
    fs::permissions(path, fs::perms::owner_all);
}

class InstallDeps : public ::testing::TestWithParam<System> {};

TEST_P(InstallDeps, InstallsWhatIsMissingOnly) {
    const System& system = GetParam();
    TempDir dir;
    const fs::path bin = dir.path() / "bin";
    fs::create_directory(bin);
    // Nothing from the real system but env: no real sudo or apt-get is ever reached.
    fs::create_symlink("/usr/bin/env", bin / "env");
    // Prints the uid whatever options it is given.
    write_program(bin / "id", std::string("echo ") + system.uid + "\n");
    // The package is read from the third argument, so the script must pass exactly two before it.
    // A missing package exits with 1, a removed one prints config-files yet succeeds, and any
    // other counts as installed. RemovedButNotPurgedIsMissing thus shows that a successful exit
    // alone does not mean installed.
    write_program(bin / "dpkg-query",
                  std::string("for p in ") + system.missing + "; do [ \"$p\" = \"$3\" ] && exit 1; done\n" +
                      "for p in " + system.removed +
                      "; do [ \"$p\" = \"$3\" ] && { printf config-files; exit 0; }; done\n"
                      "printf installed\n");
    // Logs DEBIAN_FRONTEND beside the arguments, which shows whether the setting got through, by
    // way of sudo too. The failure comes after the logging and only for install, so update still
    // succeeds and the script has to pass on the 100.
    write_program(bin / "apt-get", std::string("echo \"apt-get $* ($DEBIAN_FRONTEND)\" >> \"$CALLS\"\n") +
                                       (system.apt_fails ? "if [ \"$1\" = install ]; then exit 100; fi\n" : ""));
    // Logs itself and then really runs its command, so each call through sudo leaves two lines:
    // sudo's, then apt-get's. Without has_sudo the file does not exist and the PATH holds no sudo.
    if (system.has_sudo) write_program(bin / "sudo", "echo \"sudo $*\" >> \"$CALLS\"\nexec \"$@\"\n");
    // Called by its name, as the usage line shows it.
    fs::copy_file(kInstallDeps, dir.path() / "install-deps");
    // The shell is named by its full path because the new PATH does not contain it. CALLS is
    // relative and resolves in the temporary directory, where the log is read afterwards.
    const RunResult r = run_in(dir.path().string(), "CALLS=calls PATH='" + bin.string() +
                                                        "' /bin/sh install-deps " + system.arguments);
    EXPECT_EQ(r.status, system.status);
    EXPECT_EQ(r.out, system.out);
    EXPECT_EQ(r.err, system.err);
    EXPECT_EQ(read_file(dir.file("calls")), system.calls);
}

INSTANTIATE_TEST_SUITE_P(Systems, InstallDeps, ::testing::ValuesIn(kSystems),
                         [](const ::testing::TestParamInfo<System>& test) { return std::string(test.param.name); });

}  // namespace
