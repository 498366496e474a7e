// Records RDKit's full sanitization rejects for a valence, read again
// without the valence check and kept; what still gives no graph; and
// records too large for RDKit's recursion, refused before it runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "chem/large_stacks.h"
#include "chem/rdkit_log_capture.h"
#include "chem/record_conversion.h"

namespace {

using omvik::ChemRecord;
using omvik::ConvertedRecord;

// The log capture is set up once, before the first test of the suite, so that what RDKit says can
// be found in a record's problem instead of on stderr.
class KeptMolecules : public testing::Test {
protected:
    static void SetUpTestSuite() { omvik::capture_rdkit_logs(); }
};

// Number and line are fixed at 1, as these tests look at the graph and the reason given, not at
// where a record stood.
ChemRecord record_of(const std::string& text) {
    ChemRecord record;
    record.number = 1;
    record.line = 1;
    record.text = text;
    return record;
}

// Joins the node labels in node order with single spaces and none in front, so a whole molecule
// can be compared with one string such as "O C C C C".
std::string labels_of(const ConvertedRecord& converted) {
    std::string text;
    for (const std::string& label : converted.graph.labels) text += (text.empty() ? "" : " ") + label;
    return text;
}

// An SD record (V3000 when asked) of `atoms` carbons in one ring.
std::string ring_mol_block(std::size_t atoms, bool v3000) {
    // The V2000 counts and bonds use number fields three characters wide, so this branch suits at
    // most 999 atoms. Larger rings need V3000, whose numbers are separated by spaces.
    if (!v3000) {
        char counts[96];
        std::snprintf(counts, sizeof counts, "%3zu%3zu  0  0  0  0            999 V2000\n", atoms, atoms);
        std::string text = std::string("ring\n  test\n\n") + counts;
        for (std::size_t i = 0; i < atoms; ++i) text += "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0\n";
        for (std::size_t i = 0; i < atoms; ++i) {
            char bond[64];
            // The remainder closes the ring: with 500 atoms, i = 0 gives the bond 1-2, and i = 499
            // gives 500-1.
            std::snprintf(bond, sizeof bond, "%3zu%3zu  1  0\n", i + 1, (i + 1) % atoms + 1);
            text += bond;
        }
        return text + "M  END\n";
    }
    // In a V3000 record this old-style counts line holds zeros, and the real numbers follow in the
    // COUNTS line. A ring has as many bonds as atoms, so the same number is written twice there.
    std::string text = "ring\n  test\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n";
    text += "M  V30 COUNTS " + std::to_string(atoms) + " " + std::to_string(atoms) + " 0 0 0\nM  V30 BEGIN ATOM\n";
    for (std::size_t i = 1; i <= atoms; ++i) text += "M  V30 " + std::to_string(i) + " C 0 0 0 0\n";
    text += "M  V30 END ATOM\nM  V30 BEGIN BOND\n";
    // Here i starts at 1, so the bond's second atom is i % atoms + 1, which is atom 1 again for
    // the last bond.
    for (std::size_t i = 1; i <= atoms; ++i)
        text += "M  V30 " + std::to_string(i) + " 1 " + std::to_string(i) + " " + std::to_string(i % atoms + 1) + "\n";
    return text + "M  V30 END BOND\nM  V30 END CTAB\nM  END\n";
}

TEST_F(KeptMolecules, ReadsAValenceTheCheckRejectsWithItsAtomsBondsAndAromaticity) {
    struct Case {
        std::string smiles;
        std::string labels;  // element+aromatic: aromaticity is still perceived
        std::size_t edges;
        std::string valence;  // what the check said, kept for --strict
    };
    // The last case joins a benzene ring to a nitrogen with four more carbons: 6 ring bonds, 1 to
    // the nitrogen and 4 beyond it make 11 edges. The nitrogen, atom 6 counted from 0, then has
    // five bonds.
    const Case cases[] = {
        {"C(C)(C)(C)(C)C", "C C C C C C", 5, "Explicit valence for atom # 0 C, 5, is greater than permitted"},
        {"O(C)(C)(C)C", "O C C C C", 4, "Explicit valence for atom # 0 O, 4, is greater than permitted"},
        {"[Be](C)(C)(C)C", "Be C C C C", 4, "Explicit valence for atom # 0 Be, 4, is greater than permitted"},
        {"c1ccccc1N(C)(C)(C)C", "c c c c c c N C C C C", 11, "Explicit valence for atom # 6 N, 5"},
    };
    omvik::ChemistrySettings aromatic;
    // This setting writes aromatic atoms in lower case, so the labels show whether aromaticity was
    // still found after the valence check was left out.
    aromatic.atom_label = omvik::AtomLabel::element_aromatic;
    for (const Case& c : cases) {
        // The capture is ended in the next check, before the ASSERT that may leave the test, so it
        // does not stay open after a failure.
        testing::internal::CaptureStderr();
        const ConvertedRecord converted = omvik::convert_smiles_record(record_of(c.smiles), aromatic);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.smiles;
        ASSERT_TRUE(converted.converted) << c.smiles << ": " << converted.problem.what;
        EXPECT_TRUE(converted.without_valence_check) << c.smiles;
        EXPECT_EQ(labels_of(converted), c.labels) << c.smiles;
        EXPECT_EQ(converted.graph.edges.size(), c.edges) << c.smiles;
        // The reason is filled in even though the record was converted. rfind from position 0
        // tests for a beginning only, which lets the last case give just the start of RDKit's
        // sentence.
        EXPECT_EQ(converted.problem.what.rfind("RDKit rejects it: " + c.valence, 0), 0u) << converted.problem.what;
    }
    // A molecule the full sanitization accepts is not marked.
    EXPECT_FALSE(omvik::convert_smiles_record(record_of("CCO"), {}).without_valence_check);
}

TEST_F(KeptMolecules, KeepsAnSdRecordTheValenceCheckRejects) {
    // The five bond lines all start at atom 1 and lead to atoms 2 to 6, giving that carbon five
    // single bonds.
    const std::string five_bonds =
        "five\n  test\n\n  6  5  0  0  0  0            999 V2000\n"
        "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0\n"
        "    1.0000    0.0000    0.0000 C   0  0  0  0  0  0\n"
        "    2.0000    0.0000    0.0000 C   0  0  0  0  0  0\n"
        "    3.0000    0.0000    0.0000 C   0  0  0  0  0  0\n"
        "    4.0000    0.0000    0.0000 C   0  0  0  0  0  0\n"
        "    5.0000    0.0000    0.0000 C   0  0  0  0  0  0\n"
        "  1  2  1  0\n  1  3  1  0\n  1  4  1  0\n  1  5  1  0\n  1  6  1  0\nM  END\n";
    const ConvertedRecord converted = omvik::convert_sd_record(record_of(five_bonds), {});
    ASSERT_TRUE(converted.converted) << converted.problem.what;
    EXPECT_TRUE(converted.without_valence_check);
    EXPECT_EQ(converted.graph.edges.size(), 5u);
}

TEST_F(KeptMolecules, StillRejectsWhatFailsWithoutTheValenceCheckToo) {
    // This aromatic ring of five carbons fails because no alternating bonds can be assigned, not
    // because of a valence, so reading it again without that check does not help.
    const ConvertedRecord converted = omvik::convert_smiles_record(record_of("c1cccc1"), {});
    EXPECT_FALSE(converted.converted);
    EXPECT_EQ(converted.problem.what.rfind("RDKit rejects it: Can't kekulize mol", 0), 0u) << converted.problem.what;
}

// RDKit's ring search and its mol block reader recurse once per atom: a
// 100,000-atom ring overflows a thread's usual 8 MB stack, and 32 MB too.
TEST_F(KeptMolecules, ReadsRingsUpToTheAtomLimitOnALargeStackAndRefusesLargerOnesUnread) {
    const std::string refused = "has more than 50000 atoms, the most omvik-chem reads";
    // The two closing atoms are written separately, hence atoms - 2 in the middle; the number must
    // be at least 2, or the subtraction would wrap around.
    const auto smiles_ring = [](std::size_t atoms) { return "C1" + std::string(atoms - 2, 'C') + "C1"; };
    omvik::run_on_large_stack([&] {
        for (const ChemRecord& record : {record_of(smiles_ring(50000)), record_of(ring_mol_block(50000, true))}) {
            // The first character tells the two forms apart: the SMILES starts with C, the SD
            // record with its title "ring".
            const ConvertedRecord converted = record.text[0] == 'C' ? omvik::convert_smiles_record(record, {})
                                                                     : omvik::convert_sd_record(record, {});
            ASSERT_TRUE(converted.converted) << converted.problem.what;
            EXPECT_EQ(converted.graph.edges.size(), 50000u);
        }
        // 50,001 is the first size over the limit, and 100,000 is far beyond it. Both readers must
        // refuse with the same words.
        for (std::size_t atoms : {std::size_t{50001}, std::size_t{100000}}) {
            EXPECT_EQ(omvik::convert_smiles_record(record_of(smiles_ring(atoms)), {}).problem.what, refused);
            EXPECT_EQ(omvik::convert_sd_record(record_of(ring_mol_block(atoms, true)), {}).problem.what, refused);
        }
    });
    // Run outside the large stack, as a ring of 500 atoms needs little recursion. It also covers
    // the V2000 form, which the big rings cannot use.
    EXPECT_TRUE(omvik::convert_sd_record(record_of(ring_mol_block(500, false)), {}).converted);
}

}  // namespace
