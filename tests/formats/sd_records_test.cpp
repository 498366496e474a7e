// SD files cut into records, and the name a record's title or data field
// gives.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/sd_records.h"
#include "tests/support/test_support.h"

namespace {

// Each test reduces a record to its text and the 1-based line it starts on, so one comparison
// checks both where the file was cut and how lines were counted.
struct Cut {
    std::string text;
    uint64_t first_line;
    bool operator==(const Cut& other) const { return text == other.text && first_line == other.first_line; }
};

std::ostream& operator<<(std::ostream& out, const Cut& cut) { return out << cut.first_line << ":" << cut.text; }

// The folder is declared first, so it is destroyed last and outlives the input reading from it.
std::vector<Cut> records_of(const std::string& bytes) {
    testing_support::TempDir dir;
    testing_support::write_file(dir.file("f.sdf"), bytes);
    omvik::ByteInput input;
    EXPECT_TRUE(input.open(dir.file("f.sdf")));
    omvik::FileLines lines(input);
    omvik::SdRecordReader reader(lines);
    std::vector<Cut> cuts;
    for (omvik::SdRecord record; reader.next(record);) cuts.push_back({record.text, record.first_line});
    return cuts;
}

TEST(SdRecords, CutsAtDollarLinesKeepingBlankTitlesAndALastRecordWithoutThem) {
    EXPECT_EQ(records_of("a\nb\n$$$$\n\nc\n$$$$\r\nd\ne"),
              (std::vector<Cut>{{"a\nb\n", 1}, {"\nc\n", 4}, {"d\ne\n", 7}}));
}

TEST(SdRecords, TakesOnlyBlankLinesForNoRecord) {
    EXPECT_EQ(records_of("a\n$$$$\n\n  \n"), (std::vector<Cut>{{"a\n", 1}}));
    EXPECT_EQ(records_of("$$$$\n$$$$\n"), std::vector<Cut>{});
    EXPECT_EQ(records_of(""), std::vector<Cut>{});
}

// The title begins with '>' so that a field search starting before "M  END" would wrongly match
// it.
const char* const kRecord =
    ">title that looks like a field\n"
    "  program\n"
    "\n"
    "  0  0  0  0  0  0            999 V2000\n"
    "M  END\n"
    "> <ID>\n"
    "ZINC01  \n"
    "\n"
    ">  <Compound Name>  (MD-0893)\n"
    "  first line\n"
    "second line\n"
    "\n"
    "> <empty>\n"
    "\n";

// Outer blanks are trimmed and inner line breaks kept. A field without a value gives "", while an
// absent one gives nullopt.
TEST(SdRecords, ReadsTheTitleAndDataFieldsAfterTheMolBlock) {
    EXPECT_EQ(omvik::sd_title(kRecord), ">title that looks like a field");
    EXPECT_EQ(omvik::sd_field(kRecord, "ID"), "ZINC01");
    EXPECT_EQ(omvik::sd_field(kRecord, "Compound Name"), "first line\nsecond line");
    EXPECT_EQ(omvik::sd_field(kRecord, "empty"), "");
    EXPECT_EQ(omvik::sd_field(kRecord, "title that looks like a field"), std::nullopt);
    EXPECT_EQ(omvik::sd_field(kRecord, "missing"), std::nullopt);
}

}  // namespace
