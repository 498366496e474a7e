// The content fingerprint that manifests and shard results record: zlib's
// CRC-32 written "crc32:" and eight lowercase hex digits, of a whole file or
// of a range of it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "engine/io/fingerprint.h"
#include "tests/support/test_support.h"

namespace {

using omvik::Fingerprint;

TEST(Fingerprint, IsTheCrc32OfTheBytesInTheirOrder) {
    EXPECT_EQ(Fingerprint().text(), "crc32:00000000");
    Fingerprint pieces;
    pieces.add("1234");
    pieces.add("56789");
    // The CRC-32 check value.
    EXPECT_EQ(pieces.text(), "crc32:cbf43926");
    EXPECT_EQ(pieces.hex(), "cbf43926");
}

TEST(Fingerprint, TellsItsOwnTextFromOthers) {
    EXPECT_TRUE(omvik::is_fingerprint_text("crc32:cbf43926"));
    for (const char* text : {"", "crc32:", "crc32:CBF43926", "crc32:cbf4392", "crc32:cbf439260", "md5:cbf43926",
                             "crc32:cbf4392g"})
        EXPECT_FALSE(omvik::is_fingerprint_text(text)) << text;
}

TEST(Fingerprint, OfAFileAndOfARangeOfIt) {
    testing_support::TempDir dir;
    const std::string path = dir.file("file");
    testing_support::write_file(path, "xx123456789yy");
    std::string problem;
    Fingerprint whole;
    whole.add("xx123456789yy");
    EXPECT_EQ(omvik::fingerprint_file(path, problem), whole.text());
    EXPECT_EQ(problem, "");

    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(omvik::fingerprint_range(fd, 2, 11), "crc32:cbf43926");
    EXPECT_EQ(omvik::fingerprint_range(fd, 2, 14), "") << "a range past the end cannot all be read";
    ::close(fd);

    EXPECT_EQ(omvik::fingerprint_file(dir.file("missing"), problem), "");
    EXPECT_EQ(problem, "missing (No such file or directory)");
}

}  // namespace
