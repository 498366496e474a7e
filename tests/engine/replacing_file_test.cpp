// Replacing a file whole: through an unnamed temporary file and through a
// named one, every case is run on both paths.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/io/replacing_file.h"
#include "tests/support/test_support.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Runs each case once per TempKind, whose flag options() passes on to omvik::ReplaceOptions. Many
// cases go through write_new, which puts kNew and gives back the problem's text, so an empty
// string means success, and then compare the folder through entries() or names(). Cases with a
// failing write or a killed process fork a child, so that the limit or the signal reaches only
// that child. The rest drive a ReplacingFile by hand in the order open, write_bytes, commit, to
// look at the folder before the commit or to leave the commit out.
const std::string kNew = "new contents\n";

// What stands in a folder, entry by entry, to compare before and after.
std::map<std::string, std::string> entries(const fs::path& folder) {
    // A map, because directory_iterator gives entries in no fixed order; sorted by name, two
    // listings of the same folder compare equal.
    std::map<std::string, std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        // Does not follow links, so a link is told as a link whatever it points to, and a dangling
        // one is listed like any other.
        fs::file_status status = entry.symlink_status();
        std::string& what = found[name];
        if (fs::is_symlink(status)) {
            what = "link to " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_regular_file(status)) {
            // Only regular files are read: opening a FIFO for reading would wait for a writer and
            // hang the test.
            what = "file: " + read_file(entry.path().string());
        } else if (fs::is_directory(status)) {
            what = "folder {";
            // Recurses, so a change deep inside also shows. A folder holding "keep" with "kept" in
            // it gives "folder {keep: file: kept; }", an empty one "folder {}".
            for (const auto& [inner, inner_what] : entries(entry.path())) what += inner + ": " + inner_what + "; ";
            what += "}";
        } else if (fs::is_fifo(status)) {
            what = "fifo";
        } else if (fs::is_socket(status)) {
            what = "socket";
        } else {
            what = "other";
        }
    }
    return found;
}

// The names come out sorted, as they are the keys of the map from entries(); tests rely on that
// order when they index the result.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& [name, what] : entries(folder)) found.push_back(name);
    return found;
}

// ".omvik-" and six letters or digits.
bool is_temp_name(const std::string& name) {
    const std::string prefix = ".omvik-";
    // The length is checked first, 7 + 6 = 13 characters, so the six characters tested below are
    // sure to exist.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Sets the umask for the life of the object.
class UmaskGuard {
public:
    // umask() returns the mask it replaces, which is kept for the destructor. The mask belongs to
    // the whole process, so it also applies to files that the test itself makes meanwhile.
    explicit UmaskGuard(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(old_); }

private:
    mode_t old_;
};

// Writes `bytes` to `path` in a child process whose files may not grow past
// `size_limit` bytes, so that writes fail as they would on a full disk.
// Returns what write_replacing said, or "(child failed)".
std::string write_with_size_limit(const std::string& path, const std::string& bytes, omvik::ReplaceOptions options,
                                  rlim_t size_limit) {
    // Carries the child's answer back, since memory written after the fork is not shared with the
    // parent.
    int channel[2];
    if (::pipe(channel) != 0) return "(child failed)";
    pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        // Lowers the soft and the hard limit together. With SIGXFSZ ignored, a write past the
        // limit fails with EFBIG instead of killing the child. RLIM_INFINITY stands for no limit.
        rlimit limit{size_limit, size_limit};
        // The child leaves by _exit throughout, so it neither runs the test program's exit
        // handlers nor flushes stdio buffers copied from the parent.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(1);
        std::string said = omvik::write_replacing(path, [&](omvik::OutputBuffer& out) { out.put(bytes.data(), bytes.size()); }, options).text();
        // The file size limit does not apply to a pipe, so the answer gets through even under a
        // small limit. Success sends nothing: 0 bytes sent equals size 0, and the child exits with
        // 0.
        ssize_t sent = ::write(channel[1], said.data(), said.size());
        ::_exit(sent == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    ::close(channel[1]);
    std::string said;
    char block[256];
    // Ends when read gives 0, which needs every write end closed; that is why the parent closed
    // its own copy first. Reading comes before waiting, so a long answer cannot block the child on
    // a full pipe.
    for (ssize_t got; (got = ::read(channel[0], block, sizeof block)) > 0;) said.append(block, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    // A failed fork is tested first, because waitpid with -1 would wait for any child. The exit
    // status tells an empty answer that means success from one left by a child that died.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "(child failed)";
    return said;
}

// Returns the problem's text, empty when the file was replaced.
std::string write_new(const std::string& path, omvik::ReplaceOptions options) {
    return omvik::write_replacing(path, [](omvik::OutputBuffer& out) { out.put(kNew.data(), kNew.size()); }, options).text();
}

// Returns void because the ASSERT macros need it; a failed one leaves only this function, not the
// calling test.
void make_socket(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, to leave room for the terminating null copied below.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Binding is what creates the entry in the folder. It stays there after the descriptor is
    // closed, until something unlinks it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// The name ends up in the test's name, so it may hold only letters, digits and underscores.
struct TempKind {
    const char* name;
    bool named;
};

class ReplacingFileTest : public ::testing::TestWithParam<TempKind> {
protected:
    // Options that a test does not set itself keep their defaults; only the kind of temporary file
    // comes from the parameter.
    omvik::ReplaceOptions options() const {
        omvik::ReplaceOptions options;
        options.named_temporary = GetParam().named;
        return options;
    }
    // Each test gets a new fixture object and so a folder of its own.
    TempDir dir;
};

// The last argument names the runs "/Unnamed" and "/Named"; without it they would be numbered "/0"
// and "/1".
INSTANTIATE_TEST_SUITE_P(BothPaths, ReplacingFileTest,
                         ::testing::Values(TempKind{"Unnamed", false}, TempKind{"Named", true}),
                         [](const ::testing::TestParamInfo<TempKind>& kind) { return std::string(kind.param.name); });

TEST_P(ReplacingFileTest, TheTemporaryFileIsNamedOnlyOnTheNamedPath) {
    write_file(dir.file("target"), "old");
    omvik::ReplacingFile file(dir.file("target"), options());
    ASSERT_TRUE(file.open()) << file.problem().text();
    ASSERT_TRUE(file.write_bytes(kNew.data(), kNew.size())) << file.problem().text();
    // Listed after the write and before the commit, the only time when a temporary file can be
    // seen.
    std::vector<std::string> during = names(dir.path());
    if (GetParam().named) {
        // The temporary file comes first, since a dot sorts before "t".
        ASSERT_EQ(during.size(), 2u);
        EXPECT_TRUE(is_temp_name(during[0])) << during[0];
        EXPECT_EQ(during[1], "target");
    } else {
        EXPECT_EQ(during, std::vector<std::string>{"target"});
    }
    // Until the commit a reader of the target still gets the old contents whole.
    EXPECT_EQ(read_file(dir.file("target")), "old");
    ASSERT_TRUE(file.commit()) << file.problem().text();
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"target"});
    EXPECT_EQ(read_file(dir.file("target")), kNew);
}

TEST_P(ReplacingFileTest, SucceedsWithEveryChoiceOfOptionsLeavingOnlyTheTarget) {
    struct Case {
        const char* what;
        bool durable;
        bool regular_target_only;
        bool old_target;
    };
    const Case cases[] = {
        {"durable, a new file", true, false, false},
        {"durable, replacing", true, false, true},
        {"not durable, a new file", false, false, false},
        {"not durable, replacing", false, false, true},
        {"regular files only, a new file", true, true, false},
        {"regular files only, replacing", true, true, true},
        {"not durable, regular files only, replacing", false, true, true},
    };
    for (const Case& c : cases) {
        TempDir folder;
        // Far longer than kNew, so any remainder of the old contents would show if the file were
        // overwritten in place.
        if (c.old_target) write_file(folder.file("target"), std::string(100000, 'o'));
        omvik::ReplaceOptions chosen = options();
        chosen.durable = c.durable;
        chosen.regular_target_only = c.regular_target_only;
        EXPECT_EQ(write_new(folder.file("target"), chosen), "") << c.what;
        EXPECT_EQ(entries(folder.path()), (std::map<std::string, std::string>{{"target", "file: " + kNew}})) << c.what;
    }
}

TEST_P(ReplacingFileTest, WritesATargetWhoseNameIs255Bytes) {
    // The longest name common file systems allow, so a temporary name made by adding to the
    // target's would be refused.
    const std::string name(255, 'n');
    EXPECT_EQ(write_new(dir.file(name), options()), "");
    EXPECT_EQ(entries(dir.path()), (std::map<std::string, std::string>{{name, "file: " + kNew}}));
    // And replaces it.
    write_file(dir.file(name), "old");
    EXPECT_EQ(write_new(dir.file(name), options()), "");
    EXPECT_EQ(entries(dir.path()), (std::map<std::string, std::string>{{name, "file: " + kNew}}));
}

TEST_P(ReplacingFileTest, GivesTheModeOfAnOrdinaryNewFile) {
    // An ordinary new file asks for 0666, and 0666 without the bits of 027 is 0640. A temporary
    // file left at a private 0600 would fail the check.
    UmaskGuard mask(027);
    write_file(dir.file("old"), "old");
    ASSERT_EQ(::chmod(dir.file("old").c_str(), 0604), 0);  // replaced, not kept
    for (const char* name : {"new", "old"}) {
        ASSERT_EQ(write_new(dir.file(name), options()), "") << name;
        struct stat info;
        ASSERT_EQ(::stat(dir.file(name).c_str(), &info), 0) << name;
        EXPECT_EQ(info.st_mode & 07777, 0640u) << name;
    }
}

TEST_P(ReplacingFileTest, AFailedWriteLeavesTheFolderAsItWas) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> prepare;
        std::string target;
        rlim_t size_limit;
        std::string error;
    };
    const Case cases[] = {
        {"writes beyond the file size limit",
         [](const TempDir& d) { write_file(d.file("target"), "old contents"); }, "target", 4096,
         "cannot write it (File too large)"},
        {"a folder that is not empty stands under the name",
         [](const TempDir& d) {
             // Renaming a file onto a folder fails with EISDIR, so this case gets as far as the
             // last step and must then clean up.
             fs::create_directory(d.path() / "target");
             write_file(d.file("target/keep"), "kept");
         },
         "target", RLIM_INFINITY, "cannot rename the temporary file onto it (Is a directory)"},
        {"a name of 256 bytes", [](const TempDir&) {}, std::string(256, 'n'), RLIM_INFINITY,
         "cannot rename the temporary file onto it (File name too long)"},
        {"a missing folder", [](const TempDir&) {}, "nowhere/target", RLIM_INFINITY,
         "cannot create a temporary file beside it (No such file or directory)"},
    };
    for (const Case& c : cases) {
        TempDir folder;
        c.prepare(folder);
        // Taken after the preparation, so it holds what the case itself put there.
        auto before = entries(folder.path());
        // 65546 bytes, well past the limit of 4096 in the first case.
        std::string bytes(65536 + 10, 'x');
        EXPECT_EQ(write_with_size_limit(folder.file(c.target), bytes, options(), c.size_limit), c.error) << c.what;
        EXPECT_EQ(entries(folder.path()), before) << c.what;
    }
}

TEST_P(ReplacingFileTest, AWriteKilledMidwayLeavesNoFileOnlyOnTheUnnamedPath) {
    write_file(dir.file("target"), "old");
    pid_t child = ::fork();
    if (child == 0) {
        omvik::ReplacingFile file(dir.file("target"), options());
        std::string bytes(1 << 20, 'x');
        // The kill comes only after the bytes were written. If opening or writing fails, the child
        // exits with 1 instead, which the check for SIGKILL below reports. SIGKILL cannot be
        // caught, so no destructor gets to remove anything.
        if (file.open() && file.write_bytes(bytes.data(), bytes.size())) ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(read_file(dir.file("target")), "old");
    // A named temporary file is what the unnamed one spares.
    EXPECT_EQ(names(dir.path()).size(), GetParam().named ? 2u : 1u);
}

TEST_P(ReplacingFileTest, RegularTargetsOnlyRefusesOtherEntriesAndReplacesLinks) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> prepare;
        std::string error;  // empty: the target becomes the new file
    };
    const Case cases[] = {
        {"a FIFO", [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.file("target").c_str(), 0666), 0); },
         "not a regular file"},
        {"a folder",
         [](const TempDir& d) {
             fs::create_directory(d.path() / "target");
             write_file(d.file("target/keep"), "kept");
         },
         "not a regular file"},
        {"an empty folder", [](const TempDir& d) { fs::create_directory(d.path() / "target"); }, "not a regular file"},
        {"a socket", [](const TempDir& d) { make_socket(d.file("target")); }, "not a regular file"},
        {"a link to a regular file",
         [](const TempDir& d) {
             // This file must keep its contents: the link is replaced, not written through. It
             // stays in the expected listing unchanged.
             write_file(d.file("real"), "real contents");
             fs::create_symlink("real", d.path() / "target");
         },
         ""},
        {"a link to a FIFO",
         [](const TempDir& d) {
             ASSERT_EQ(::mkfifo(d.file("fifo").c_str(), 0666), 0);
             fs::create_symlink("fifo", d.path() / "target");
         },
         ""},
        {"a dangling link", [](const TempDir& d) { fs::create_symlink("missing", d.path() / "target"); }, ""},
        {"a regular file", [](const TempDir& d) { write_file(d.file("target"), "old"); }, ""},
        {"no entry", [](const TempDir&) {}, ""},
    };
    for (const Case& c : cases) {
        TempDir folder;
        c.prepare(folder);
        auto expected = entries(folder.path());
        // All other entries are expected as they were. Where there was no target, the subscript
        // adds one.
        if (c.error.empty()) expected["target"] = "file: " + kNew;
        omvik::ReplaceOptions chosen = options();
        chosen.regular_target_only = true;
        EXPECT_EQ(write_new(folder.file("target"), chosen), c.error) << c.what;
        EXPECT_EQ(entries(folder.path()), expected) << c.what;
    }
}

TEST_P(ReplacingFileTest, WithoutTheOptionAFifoIsReplacedUnopened) {
    // Opening a FIFO for writing waits for a reader, so a replacement that opened the target would
    // hang here instead of failing.
    ASSERT_EQ(::mkfifo(dir.file("target").c_str(), 0666), 0);
    EXPECT_EQ(write_new(dir.file("target"), options()), "");
    EXPECT_EQ(entries(dir.path()), (std::map<std::string, std::string>{{"target", "file: " + kNew}}));
}

TEST_P(ReplacingFileTest, WritesThroughAnOutputBufferInManyBlocks) {
    std::string bytes;
    // Since 7 is odd, the low byte of i * 7 takes all 256 values before it repeats. The pieces put
    // below are 1000 bytes, not a multiple of 256, so neighbouring pieces differ and a swap would
    // show.
    for (int i = 0; i < 300000; ++i) bytes.push_back(static_cast<char>(i * 7));
    EXPECT_EQ(omvik::write_replacing(dir.file("target"), [&](omvik::OutputBuffer& out) {
                  for (std::size_t at = 0; at < bytes.size(); at += 1000) out.put(bytes.data() + at, std::min<std::size_t>(1000, bytes.size() - at));
              }, options()).text(),
              "");
    EXPECT_EQ(read_file(dir.file("target")), bytes);
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"target"});
}

TEST_P(ReplacingFileTest, AFileNotCommittedLeavesTheFolderAsItWas) {
    write_file(dir.file("target"), "old");
    {
        // The inner block ends the object's life before the folder is listed, so the destructor
        // has done its cleaning up by then.
        omvik::ReplacingFile file(dir.file("target"), options());
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write_bytes(kNew.data(), kNew.size()));
    }
    EXPECT_EQ(entries(dir.path()), (std::map<std::string, std::string>{{"target", "file: old"}}));
}

}  // namespace
