// The temporary names a writer killed between naming and renaming leaves
// behind (as large as what it wrote) are cleared by the next writer that
// asks; a live writer's temporary, locked from its creation, never is.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "engine/io/replacing_file.h"
#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

void set_modified(const std::string& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST(AbandonedTemporaries, AreThoseOfTheTemporaryFormUnlockedAndNotNew) {
    TempDir dir;
    const time_t long_ago = ::time(nullptr) - 3600;
    struct Entry {
        std::string name;
        bool old;
        bool locked;
        bool cleared;
    };
    const Entry entries[] = {
        {".omvik-Ab3xY9", true, false, true},
        {".omvik-Ab3xY8", false, false, false},  // new: perhaps created an instant before its lock
        {".omvik-Ab3xY7", true, true, false},    // a live writer's
        {".omvik-Ab3xY", true, false, false},    // not of the form
        {".omvik-Ab3xY-6", true, false, false},
        {"answer.tsv", true, false, false},
    };
    std::vector<int> locks;
    for (const Entry& entry : entries) {
        write_file(dir.file(entry.name), "bytes a killed writer left\n");
        if (entry.old) set_modified(dir.file(entry.name), long_ago);
        if (entry.locked) {
            locks.push_back(::open(dir.file(entry.name).c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
        }
    }
    omvik::clear_abandoned_temporaries(dir.path().string());
    for (const Entry& entry : entries) EXPECT_EQ(::access(dir.file(entry.name).c_str(), F_OK) != 0, entry.cleared) << entry.name;
    for (int fd : locks) ::close(fd);
}

TEST(AbandonedTemporaries, NeverIncludeTheTemporaryOfAWriteUnderWay) {
    TempDir dir;
    omvik::ReplaceOptions options;
    options.named_temporary = true;  // a name stands for the whole write
    omvik::ReplacingFile file(dir.file("answer.tsv"), options);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write_bytes("answer\n", 7));
    const std::vector<std::string> during = files_in(dir.path());
    ASSERT_EQ(during.size(), 1u);
    set_modified(dir.file(during[0]), ::time(nullptr) - 3600);
    omvik::clear_abandoned_temporaries(dir.path().string());
    EXPECT_EQ(files_in(dir.path()), during);
    ASSERT_TRUE(file.commit()) << file.problem().text();
    EXPECT_EQ(read_file(dir.file("answer.tsv")), "answer\n");
}

}  // namespace
