// The atoms a SMILES or an SD record declares, counted before RDKit reads
// it, so that a record too large for RDKit's recursion is refused unread.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "formats/sd_records.h"
#include "formats/smiles_line.h"

namespace {

TEST(RecordSizes, CountsTheAtomsASmilesWritesAsAParserFindsThem) {
    struct Case {
        const char* smiles;
        uint64_t atoms;
    };
    const Case cases[] = {
        {"", 0},
        {"CCO", 3},
        {"ClCBr", 3},                 // two-letter symbols count once
        {"c1ccccc1[N+](=O)[O-]", 9},  // a bracket atom counts once, whatever it holds
        {"[13CH2]([2H])C(Cl)(F)I", 6},
        {"*.[Na+].[Cl-]", 3},
        {"C1=CC=CC=C1/C=C\\C#N", 10},
    };
    for (const Case& c : cases) EXPECT_EQ(omvik::smiles_atoms(c.smiles), c.atoms) << c.smiles;
}

TEST(RecordSizes, ReadsTheAtomsAnSdRecordsCountsLineDeclares) {
    struct Case {
        std::string record;
        std::optional<uint64_t> atoms;
    };
    const Case cases[] = {
        {"t\n  p\n\n 12 11  0  0  0  0            999 V2000\n", 12},
        {"t\n  p\n\n123456  0  0  0  0            999 V2000\n", 123},  // three columns each
        {"t\n  p\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 70000 1 0 0 0\n",
         70000},
        {"t\n  p\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n", std::nullopt},
        {"t\n  p\n\n", std::nullopt},
        {"t\n  p\n\nabc\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(omvik::sd_declared_atoms(c.record), c.atoms) << c.record;
}

}  // namespace
