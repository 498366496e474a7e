// A SMILES file's line split into its SMILES and its name.

#include <gtest/gtest.h>

#include <string>

#include "formats/smiles_line.h"

namespace {

using omvik::SmilesLine;

struct Case {
    std::string line;
    uint64_t line_number;
    unsigned smiles_column, name_column;
    SmilesLine::Kind kind;
    std::string smiles, name;
};

TEST(SmilesLine, SplitsColumnsTheNameRunningToTheEndOfTheLineAfterTheSmiles) {
    using Kind = SmilesLine::Kind;
    const Case cases[] = {
        {"CCO ethanol", 2, 1, 2, Kind::record, "CCO", "ethanol"},
        {"  CCO\tethyl  alcohol \r", 2, 1, 2, Kind::record, "CCO", "ethyl  alcohol"},
        {"CCO", 2, 1, 2, Kind::record, "CCO", ""},
        {"CCO x y z", 2, 1, 3, Kind::record, "CCO", "y z"},
        // Files that put the id first: the name is its column alone.
        {"ZINC01 CCO extra", 2, 2, 1, Kind::record, "CCO", "ZINC01"},
        {"ZINC01", 2, 2, 1, Kind::missing_column, "", ""},
        {"", 2, 1, 2, Kind::no_record, "", ""},
        {" \t\r", 2, 1, 2, Kind::no_record, "", ""},
        {"  # a comment", 2, 1, 2, Kind::no_record, "", ""},
        // The usual title line, on the first line only.
        {"SMILES Name", 1, 1, 2, Kind::title, "", ""},
        {"smiles", 1, 1, 2, Kind::title, "", ""},
        {"ID Smiles", 1, 2, 1, Kind::title, "", ""},
        {"SMILES Name", 2, 1, 2, Kind::record, "SMILES", "Name"},
    };
    for (const Case& c : cases) {
        SmilesLine split = omvik::split_smiles_line(c.line, c.line_number, c.smiles_column, c.name_column);
        EXPECT_EQ(split.kind, c.kind) << c.line;
        EXPECT_EQ(split.smiles, c.smiles) << c.line;
        EXPECT_EQ(split.name, c.name) << c.line;
    }
}

}  // namespace
