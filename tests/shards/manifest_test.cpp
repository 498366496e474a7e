// The manifest of a sharded collection: what is refused and how it is said,
// what a shard's file is checked against, and how a manifest is recognised.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "omvik/shards/manifest.h"
#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

// Manifests are put together from a header, shard lines and an end line, so that a case can damage
// one piece and leave the rest valid. Parsing, reading and checking a shard's file each return the
// problem as text, and an empty text means success. The first tests work on text in memory; the
// later ones write files, because recognising a manifest, locating its shards and checking a
// shard's size and time all start from a path.
const std::string kStart = "omvik-manifest\t1\nshard\tfirst_graph\tgraphs\tbytes\tmodified\tfingerprint\n";
// Shards number their graphs without a break: this one holds graphs 0 to 2, so the next must begin
// at 3, and its two graphs are 3 and 4.
const std::string kShard0 = "shard-0.txt\t0\t3\t120\t1700000000.000000001\tcrc32:0123abcd\n";
const std::string kShard1 = "shard-1.txt\t3\t2\t80\t1700000000.500000000\tcrc32:89abcdef\n";
const std::string kManifest = kStart + kShard0 + kShard1 + "end\t2\n";

std::string with_second_shard(const std::string& line) { return kStart + kShard0 + line + "\nend\t2\n"; }

TEST(Manifest, ReadsItsShardsAndWritesTheSameBytes) {
    std::vector<omvik::ManifestShard> shards;
    ASSERT_EQ(omvik::parse_manifest(kManifest, shards), "");
    ASSERT_EQ(shards.size(), 2u);
    EXPECT_EQ(shards[1].name, "shard-1.txt");
    EXPECT_EQ(shards[1].first_graph, 3);
    EXPECT_EQ(shards[1].graphs, 2u);
    EXPECT_EQ(shards[1].stamp.size, 80u);
    EXPECT_EQ(shards[1].stamp.seconds, 1700000000);
    EXPECT_EQ(shards[1].stamp.nanoseconds, 500000000u);
    EXPECT_EQ(shards[1].fingerprint, "crc32:89abcdef");
    // The whole text is compared, so the writer must pad the nanoseconds to nine digits: shard 0's
    // single nanosecond has to come out as .000000001, not .1.
    EXPECT_EQ(omvik::manifest_text(shards), kManifest);
}

TEST(Manifest, RefusesEachDamageWithWhatIsWrong) {
    struct Case {
        std::string text;
        std::string problem;
    };
    // Each message is compared whole, line number included where there is one. Shard 0 ends at
    // graph 3, so a first graph of 4 would leave graph 3 in no shard, and 2 would put graph 2 in
    // both. "03" has the right value but is refused for its spelling, as "+80" is for a size.
    // 2147483648 is one more than a signed 32-bit integer holds.
    const Case cases[] = {
        {"", "empty, not a manifest"},
        {kManifest.substr(0, kManifest.size() - 1), "cut short: its last line has no end"},
        {kStart + kShard0 + kShard1, "cut short: no 'end' line after the shards"},
        {"#g0 3 C O C 2 0 1 1 2\n", "line 1: not a manifest: it does not begin with 'omvik-manifest<TAB>1'"},
        {"omvik-manifest\t2\n", "line 1: manifest version '2' is not one this omvik reads (1)"},
        {"omvik-manifest\t1\nshard\tgraphs\n",
         "line 2: the columns are not 'shard first_graph graphs bytes modified fingerprint'"},
        // Names outside the manifest's own folder.
        {with_second_shard("sub/shard-1.txt\t3\t2\t80\t1700000000.500000000\tcrc32:89abcdef"),
         "line 4: the shard name 'sub/shard-1.txt' is not a file of the manifest's own folder (it must not be empty, "
         "hold a '/', a \"..\" or a control byte)"},
        {with_second_shard("..\t3\t2\t80\t1700000000.500000000\tcrc32:89abcdef"),
         "line 4: the shard name '..' is not a file of the manifest's own folder (it must not be empty, hold a '/', a "
         "\"..\" or a control byte)"},
        {with_second_shard("/etc/passwd\t3\t2\t80\t1700000000.500000000\tcrc32:89abcdef"),
         "line 4: the shard name '/etc/passwd' is not a file of the manifest's own folder (it must not be empty, hold "
         "a '/', a \"..\" or a control byte)"},
        {with_second_shard("\t3\t2\t80\t1700000000.500000000\tcrc32:89abcdef"),
         "line 4: the shard name '' is not a file of the manifest's own folder (it must not be empty, hold a '/', a "
         "\"..\" or a control byte)"},
        {with_second_shard("a\rb\t3\t2\t80\t1700000000.500000000\tcrc32:89abcdef"),
         "line 4: the shard name 'a\rb' is not a file of the manifest's own folder (it must not be empty, hold a '/', "
         "a \"..\" or a control byte)"},
        {with_second_shard("shard-0.txt\t3\t2\t80\t1700000000.500000000\tcrc32:89abcdef"),
         "line 4: the shard 'shard-0.txt' is named twice"},
        // Graph numbers that leave a gap or overlap.
        {with_second_shard("shard-1.txt\t4\t2\t80\t1700000000.500000000\tcrc32:89abcdef"),
         "line 4: the shard's first graph is '4', the shards before it end at graph 3"},
        {with_second_shard("shard-1.txt\t2\t2\t80\t1700000000.500000000\tcrc32:89abcdef"),
         "line 4: the shard's first graph is '2', the shards before it end at graph 3"},
        {with_second_shard("shard-1.txt\t03\t2\t80\t1700000000.500000000\tcrc32:89abcdef"),
         "line 4: the shard's first graph is '03', the shards before it end at graph 3"},
        {with_second_shard("shard-1.txt\t3\t-2\t80\t1700000000.500000000\tcrc32:89abcdef"),
         "line 4: the graph count '-2' is not a number from 0 to 2147483647"},
        {with_second_shard("shard-1.txt\t3\t2147483648\t80\t1700000000.500000000\tcrc32:89abcdef"),
         "line 4: the graph count '2147483648' is not a number from 0 to 2147483647"},
        {with_second_shard("shard-1.txt\t3\t2\t+80\t1700000000.500000000\tcrc32:89abcdef"),
         "line 4: the size '+80' is not a number of bytes"},
        {with_second_shard("shard-1.txt\t3\t2\t80\t1700000000.5\tcrc32:89abcdef"),
         "line 4: the modification time '1700000000.5' is not seconds.nanoseconds"},
        {with_second_shard("shard-1.txt\t3\t2\t80\t1700000000\tcrc32:89abcdef"),
         "line 4: the modification time '1700000000' is not seconds.nanoseconds"},
        {with_second_shard("shard-1.txt\t3\t2\t80\t1700000000.500000000\tcrc32:89ABCDEF"),
         "line 4: the fingerprint 'crc32:89ABCDEF' is not crc32: and eight hex digits"},
        {with_second_shard("shard-1.txt\t3\t2\t80\t1700000000.500000000"), "line 4: a shard line has 6 fields, this one 5"},
        {kStart + kShard0 + kShard1 + "end\t3\n", "line 5: the end line counts '3' shards, 2 are listed"},
        {kStart + "end\t0\n", "line 3: the manifest lists no shard"},
        {kManifest + kShard1, "line 6: lines follow the end line"},
    };
    for (const Case& c : cases) {
        std::vector<omvik::ManifestShard> shards;
        EXPECT_EQ(omvik::parse_manifest(c.text, shards), c.problem) << c.text;
    }
}

TEST(Manifest, IsRecognisedByItsFirstLineNotItsName) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string bytes;
        bool manifest;
    };
    // The name plays no part: a manifest called collection.txt is recognised, and graphs called
    // manifest.tsv are not. In "close" a space stands where the tab belongs, which is enough to
    // make it something else.
    const Case cases[] = {
        {"collection.txt", kManifest, true},
        // A version this omvik does not read is still a manifest, to be refused as one.
        {"future", "omvik-manifest\t2\n", true},
        {"manifest.tsv", kSixGraphs, false},
        {"empty", "", false},
        {"close", "omvik-manifest 1\n", false},
    };
    for (const Case& c : cases) {
        write_file(dir.file(c.name), c.bytes);
        EXPECT_EQ(omvik::is_manifest(dir.file(c.name)), c.manifest) << c.name;
    }
    // A path that is missing or is a folder gives a plain false, so a caller learns nothing here
    // about why it could not be read.
    EXPECT_FALSE(omvik::is_manifest(dir.file("missing")));
    EXPECT_FALSE(omvik::is_manifest(dir.path().string()));
}

TEST(Manifest, NamesItsShardsInItsOwnFolderAndIsIdentifiedByItsBytes) {
    TempDir dir;
    write_file(dir.file("manifest.tsv"), kManifest);
    omvik::Manifest manifest;
    ASSERT_EQ(omvik::read_manifest(dir.file("manifest.tsv"), manifest), "");
    // The shard's name is joined to the folder of the path the manifest was read from, not to the
    // working directory.
    EXPECT_EQ(manifest.shard_path(1), dir.file("shard-1.txt"));
    EXPECT_EQ(manifest.graphs(), 5);

    // The path stays the same and one shard is dropped, so the identity can't be derived from the
    // path alone.
    write_file(dir.file("manifest.tsv"), kStart + kShard0 + "end\t1\n");
    omvik::Manifest shorter;
    ASSERT_EQ(omvik::read_manifest(dir.file("manifest.tsv"), shorter), "");
    EXPECT_NE(shorter.identity, manifest.identity);
}

// Sets the access and the modification time, in that order, to the same moment. Nanoseconds are
// needed because the checks below turn on a difference of a single one. A failed ASSERT_EQ returns
// from this helper only; the calling test goes on.
void set_modified(const std::string& path, int64_t seconds, long nanoseconds) {
    timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds}, {static_cast<time_t>(seconds), nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(Manifest, ChecksAShardFileBySizeAndModificationTime) {
    TempDir dir;
    // The record asks for 10 bytes and a time one nanosecond past the second; the steps below
    // depart from it in one respect at a time.
    write_file(dir.file("manifest.tsv"), kStart + "shard-0.txt\t0\t1\t10\t1700000000.000000001\tcrc32:0123abcd\nend\t1\n");
    omvik::Manifest manifest;
    ASSERT_EQ(omvik::read_manifest(dir.file("manifest.tsv"), manifest), "");
    const std::string shard = dir.file("shard-0.txt");

    // The shard has not been written yet, so the system's own error text is passed on.
    EXPECT_EQ(omvik::shard_file_problem(manifest, 0), "missing (No such file or directory)");
    // Eight characters and two newlines make the 10 bytes recorded. Writing also sets the
    // modification time to now, so the recorded time has to be put back after each write.
    write_file(shard, "#a 1 C 0\n\n");
    set_modified(shard, 1700000000, 1);
    EXPECT_EQ(omvik::shard_file_problem(manifest, 0), "");
    // A copy that keeps whole seconds only.
    set_modified(shard, 1700000000, 0);
    // Zero nanoseconds are accepted although the manifest records 1, since the seconds agree.
    EXPECT_EQ(omvik::shard_file_problem(manifest, 0), "");
    // The allowance covers the nanoseconds only: with the next second, zero nanoseconds no longer
    // help.
    set_modified(shard, 1700000001, 0);
    EXPECT_NE(omvik::shard_file_problem(manifest, 0), "");
    set_modified(shard, 1700000000, 2);
    // Nanoseconds other than zero must match exactly, so 2 against a recorded 1 is refused. The
    // size agrees here, which makes a copy that lost its times a likely cause, and the message
    // adds how to keep them.
    EXPECT_EQ(omvik::shard_file_problem(manifest, 0),
              "not the file the manifest records (10 bytes, modified 1700000000.000000001; found 10 bytes, modified "
              "1700000000.000000002); a copy keeps the times with cp -p or rsync -t");
    // One newline fewer gives 9 bytes. The recorded time is restored, so the size alone is at
    // fault, and the message leaves out the advice about times.
    write_file(shard, "#a 1 C 0\n");
    set_modified(shard, 1700000000, 1);
    EXPECT_EQ(omvik::shard_file_problem(manifest, 0),
              "not the file the manifest records (10 bytes, modified 1700000000.000000001; found 9 bytes, modified "
              "1700000000.000000001)");
    std::filesystem::remove(shard);
    std::filesystem::create_directory(shard);
    // A folder under the shard's name does exist, so it is not reported as missing, and its size
    // and time are not mentioned.
    EXPECT_EQ(omvik::shard_file_problem(manifest, 0), "not a regular file");
}

}  // namespace
