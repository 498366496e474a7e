// Telling a file's format: the words of --from, extensions, first bytes.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "formats/file_format.h"
#include "tests/support/test_support.h"

namespace {

using omvik::GraphFormat;

TEST(FileFormat, TellsTheFormatByTheExtensionInAnyCaseAfterAnyGz) {
    // A trailing ".gz" is set aside first, and the last extension left then decides: "a.smi.txt"
    // is text, while "db.gz" leaves "db", which has none. The word needs its dot, so a bare "smi"
    // tells nothing, and a dot in a folder's name, as in "dir.smi/db", does not count.
    const std::pair<std::string, std::optional<GraphFormat>> cases[] = {
        {"db.txt", GraphFormat::text},     {"DB.TXT.GZ", GraphFormat::text},
        {"set.gspan", GraphFormat::gspan}, {"set.gspan.gz", GraphFormat::gspan},
        {"mols.smi", GraphFormat::smiles}, {"mols.Smi.gz", GraphFormat::smiles},
        {"cdk2.sdf", GraphFormat::sdf},    {"cdk2.sdf.gz", GraphFormat::sdf},
        {"one.MOL", GraphFormat::sdf},     {"db", std::nullopt},
        {"db.gz", std::nullopt},           {"smi", std::nullopt},
        {"a.smi.txt", GraphFormat::text},  {"dir.smi/db", std::nullopt},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(omvik::format_of_name(name), format) << name;
}

TEST(FileFormat, TellsTextAndGspanByTheirFirstBytes) {
    // Whitespace before the first token is passed over, newlines included, but 't' and '#' must
    // stand on one line, so "t\n# 0" does not tell. A SMILES line has no such mark: "CCO ethanol"
    // stays undecided instead of being guessed.
    const std::pair<std::string, std::optional<GraphFormat>> cases[] = {
        {"#mol0 3 C C O 2 0 1 1 2", GraphFormat::text},
        {"\n  \t#", GraphFormat::text},
        {"t # 0\nv 0 C", GraphFormat::gspan},
        {"\r\n t\t#1", GraphFormat::gspan},
        {"t\n# 0", std::nullopt},
        {"tx # 0", std::nullopt},
        {"t 0", std::nullopt},
        {"CCO ethanol", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [head, format] : cases) EXPECT_EQ(omvik::format_of_content(head), format) << head;
}

TEST(FileFormat, LooksIntoAFileWhoseNameDoesNotTell) {
    testing_support::TempDir dir;
    testing_support::write_file(dir.file("set"), "t # 0\nv 0 C\n");
    testing_support::write_file(dir.file("db"), "#g 1 C 0\n");
    testing_support::write_file(dir.file("mols"), "CCO\n");
    EXPECT_EQ(omvik::format_of_file(dir.file("set")), GraphFormat::gspan);
    EXPECT_EQ(omvik::format_of_file(dir.file("db")), GraphFormat::text);
    EXPECT_EQ(omvik::format_of_file(dir.file("mols")), std::nullopt);
    // A file that is not there gives the same nullopt as one whose bytes do not tell, so the
    // result alone does not say which it was.
    EXPECT_EQ(omvik::format_of_file(dir.file("missing")), std::nullopt);
    // The name wins over the bytes.
    testing_support::write_file(dir.file("set.txt"), "t # 0\nv 0 C\n");
    EXPECT_EQ(omvik::format_of_file(dir.file("set.txt")), GraphFormat::text);
}

TEST(FileFormat, NamesEveryFormatByTheWordThatChoosesIt) {
    for (GraphFormat format : {GraphFormat::text, GraphFormat::gspan, GraphFormat::smiles, GraphFormat::sdf})
        EXPECT_EQ(omvik::format_named(omvik::format_name(format)), format);
    // The words are matched in their exact case, unlike the extensions.
    EXPECT_EQ(omvik::format_named("SMILES"), std::nullopt);
}

}  // namespace
