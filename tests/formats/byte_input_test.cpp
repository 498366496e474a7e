// Reading a file's bytes, through gzip for a ".gz" name, and its lines.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "formats/byte_input.h"
#include "formats/file_lines.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::TempDir;

// Writes small files, plain or packed with zlib, and checks what ByteInput and FileLines make of
// them. gzipped() gives one complete gzip member, which tests join to another or cut short.
// read_all() folds a refused opening, a failed read and the bytes into one string, so that a test
// compares a single value. lines_of() lays FileLines over an input that is already open and checks
// the line numbers as it goes.
std::string gzipped(const std::string& bytes) {
    z_stream stream{};
    // 15 is the largest window; adding 16 asks zlib for a gzip header and trailer instead of its
    // own.
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The whole input is packed by one call with Z_FINISH, which gives Z_STREAM_END only if the
    // output has room for everything.
    std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Every byte the input gives, or "failed: <problem>".
std::string read_all(const std::string& path) {
    omvik::ByteInput input;
    if (!input.open(path)) return "not opened: " + input.problem().text();
    std::string bytes;
    char block[7];  // small, so that reads end inside lines and members
    while (std::size_t got = input.read(block, sizeof block)) bytes.append(block, got);
    // read() gives 0 at the end and on failure alike, so only failed() tells them apart. Bytes
    // read before a failure are dropped.
    return input.failed() ? "failed: " + input.problem().text() : bytes;
}

TEST(ByteInput, ReadsAFileAsItIs) {
    TempDir dir;
    testing_support::write_file(dir.file("db.txt"), "#g 1 C 0\n");
    EXPECT_EQ(read_all(dir.file("db.txt")), "#g 1 C 0\n");
}

TEST(ByteInput, ReadsAGzNameThroughGzipMemberAfterMember) {
    TempDir dir;
    testing_support::write_file(dir.file("set.gspan.gz"), gzipped("t # 0\nv 0 C\n") + gzipped("t # 1\nv 0 N\n"));
    EXPECT_EQ(read_all(dir.file("set.gspan.gz")), "t # 0\nv 0 C\nt # 1\nv 0 N\n");
}

TEST(ByteInput, SaysWhatIsWrongWithAFile) {
    TempDir dir;
    const std::string whole = gzipped(std::string(5000, 'C'));
    // The first half keeps the gzip header, so the file opens and the fault appears only while
    // reading. The next two files lack a header and are refused at opening.
    testing_support::write_file(dir.file("cut.smi.gz"), whole.substr(0, whole.size() / 2));
    testing_support::write_file(dir.file("plain.smi.gz"), "CCO ethanol\n");
    testing_support::write_file(dir.file("empty.smi.gz"), "");
    ASSERT_EQ(::mkfifo(dir.file("fifo.smi").c_str(), 0600), 0);
    EXPECT_EQ(read_all(dir.file("cut.smi.gz")), "failed: cannot read it through gzip (unexpected end of file)");
    EXPECT_EQ(read_all(dir.file("plain.smi.gz")), "not opened: not in gzip format");
    EXPECT_EQ(read_all(dir.file("empty.smi.gz")), "not opened: not in gzip format");
    EXPECT_EQ(read_all(dir.file("missing.smi")), "not opened: No such file or directory");
    EXPECT_EQ(read_all(dir.file("fifo.smi")), "not opened: not a regular file");
}

std::vector<std::string> lines_of(const std::string& bytes) {
    TempDir dir;
    testing_support::write_file(dir.file("f"), bytes);
    omvik::ByteInput input;
    EXPECT_TRUE(input.open(dir.file("f")));
    omvik::FileLines lines(input);
    std::vector<std::string> all;
    for (std::string_view line; lines.next(line);) {
        // Copied into a string, because a view does not own its characters.
        all.emplace_back(line);
        // Numbers start at 1, so the current line's number equals the count so far.
        EXPECT_EQ(lines.line_number(), all.size());
    }
    EXPECT_FALSE(lines.failed());
    return all;
}

TEST(FileLines, GivesEachLineWithoutItsNewline) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(lines_of(""), Lines{});
    EXPECT_EQ(lines_of("\n"), Lines{""});
    EXPECT_EQ(lines_of("a\nb"), (Lines{"a", "b"}));
    // Only the newline is removed; a carriage return before it stays part of the line.
    EXPECT_EQ(lines_of("a\r\n\nb\n"), (Lines{"a\r", "", "b"}));
}

TEST(FileLines, GathersLinesLongerThanItsBlock) {
    // 3 MiB in one line, with short lines around it to show that neither neighbour is lost or
    // joined to it.
    const std::string longer(3 << 20, 'x');
    EXPECT_EQ(lines_of("a\n" + longer + "\nb\n"), (std::vector<std::string>{"a", longer, "b"}));
}

}  // namespace
