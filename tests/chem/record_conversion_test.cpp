// One record made a graph: the atom labels of each choice, hydrogens,
// names, and every kind of record that gives no graph, with RDKit's words
// folded into one line and nothing of RDKit's own on standard error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chem/rdkit_log_capture.h"
#include "chem/record_conversion.h"

namespace {

using omvik::AtomLabel;
using omvik::ChemistrySettings;
using omvik::ChemRecord;
using omvik::ConvertedRecord;

// Feeds single records through convert_smiles_record and convert_sd_record and compares the graph,
// or the problem given instead, with values written out in the tests. For SMILES, labelled() makes
// the settings, from_smiles() wraps the text in a record with a fixed number and line, and
// labels_of() flattens the result for comparison. RDKit's log capture is installed once before the
// first test, and the failure tests depend on it: they look for RDKit's words in the problem and
// expect standard error to stay empty.
class RecordConversion : public testing::Test {
protected:
    static void SetUpTestSuite() { omvik::capture_rdkit_logs(); }
};

ConvertedRecord from_smiles(const std::string& smiles, const ChemistrySettings& settings = {},
                            const std::string& name = "m") {
    ChemRecord record;
    record.number = 3;
    record.line = 5;
    record.text = smiles;
    record.name = name;
    return omvik::convert_smiles_record(record, settings);
}

// Joins labels in node order with one space between them, so {"C", "O"} gives "C O". A comparison
// of the string therefore checks the order of the nodes as well as their labels.
std::string labels_of(const ConvertedRecord& converted) {
    std::string text;
    for (const std::string& label : converted.graph.labels) text += (text.empty() ? "" : " ") + label;
    return text;
}

ChemistrySettings labelled(AtomLabel label, bool hydrogens = false) {
    ChemistrySettings settings;
    settings.atom_label = label;
    settings.keep_hydrogens = hydrogens;
    return settings;
}

// Each SMILES is converted once per label choice, so a row shows how the same atoms differ between
// the three.
TEST_F(RecordConversion, LabelsAtomsAsEachChoiceSays) {
    struct Case {
        std::string smiles;
        std::string element, charge, aromatic;
    };
    // A charge of one is a bare sign and a larger one puts the sign before the number: N+ but
    // Fe+3. Benzene's and cyclohexane's rings differ only in the aromatic column, where lower case
    // marks aromatic atoms. Pyridinium's nitrogen shows that the choices do not mix: N+ with
    // charges, plain n with aromaticity.
    const Case cases[] = {
        {"c1ccccc1O", "C C C C C C O", "C C C C C C O", "c c c c c c O"},
        {"C1CCCCC1", "C C C C C C", "C C C C C C", "C C C C C C"},
        {"C[N+](C)(C)C.[O-]C", "C N C C C O C", "C N+ C C C O- C", "C N C C C O C"},
        {"[Fe+3].[Cl-].[Ca+2]", "Fe Cl Ca", "Fe+3 Cl- Ca+2", "Fe Cl Ca"},
        {"[se]1cccc1", "Se C C C C", "Se C C C C", "se c c c c"},
        {"C[n+]1ccccc1", "C N C C C C C", "C N+ C C C C C", "C n c c c c c"},
        {"*C", "* C", "* C", "* C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(labels_of(from_smiles(c.smiles, labelled(AtomLabel::element))), c.element) << c.smiles;
        EXPECT_EQ(labels_of(from_smiles(c.smiles, labelled(AtomLabel::element_charge))), c.charge) << c.smiles;
        EXPECT_EQ(labels_of(from_smiles(c.smiles, labelled(AtomLabel::element_aromatic))), c.aromatic) << c.smiles;
    }
}

// The atoms are H0 C1 H2 H3 O4 H5 in the order written. Without hydrogens C and O are renumbered 0
// and 1 and only their bond is left; with them all five bonds stay. The isotope [2H] is treated as
// any other hydrogen, both when dropped and in its label H. Edges are compared unsorted, so their
// order counts too.
TEST_F(RecordConversion, KeepsTheHydrogensARecordHoldsOnlyWhenAsked) {
    const ConvertedRecord heavy = from_smiles("[H]C([H])([2H])O[H]");
    EXPECT_EQ(labels_of(heavy), "C O");
    EXPECT_EQ(heavy.graph.edges, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}}));
    const ConvertedRecord all = from_smiles("[H]C([H])([2H])O[H]", labelled(AtomLabel::element, true));
    EXPECT_EQ(labels_of(all), "H C H H O H");
    EXPECT_EQ(all.graph.edges, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1, 2}, {1, 3}, {1, 4}, {4, 5}}));
    // Implicit hydrogens are never atoms.
    EXPECT_EQ(labels_of(from_smiles("[CH4]", labelled(AtomLabel::element, true))), "C");
}

// A space becomes %20 and the percent sign itself %25, so an escaped name cannot be confused with
// one that held such a sequence. The "3" is the record number set in from_smiles.
TEST_F(RecordConversion, NamesTheGraphByTheRecordEscapedOrByItsNumber) {
    EXPECT_EQ(from_smiles("C", {}, "ethyl alcohol 5%").graph.name, "ethyl%20alcohol%205%25");
    EXPECT_EQ(from_smiles("C", {}, "").graph.name, "3");
}

TEST_F(RecordConversion, SaysWhyARecordGivesNoGraphInOneLineOfItsOwn) {
    struct Case {
        std::string smiles;
        std::string starts;    // what the problem begins with
        std::string contains;  // RDKit's words, as this RDKit says them
    };
    // The first two rows fail while the SMILES is parsed. The third is well formed, but a ring of
    // five aromatic CH atoms cannot be given alternating double bonds. The last two carry no
    // "RDKit rejects it: " because the reason is the converter's own.
    const Case cases[] = {
        {"C1CC(", "RDKit rejects it: ", "SMILES Parse Error: syntax error while parsing: C1CC("},
        {"C1CC", "RDKit rejects it: ", "unclosed ring"},
        {"c1cccc1", "RDKit rejects it: ", "Can't kekulize mol"},
        {"[H][H]", "has only hydrogens, which become nodes only with --keep-hydrogens", ""},
        {"", "an empty SMILES: no atom", ""},
    };
    for (const Case& c : cases) {
        // Capture wraps just the conversion, and it must be ended by GetCapturedStderr before the
        // next case starts another, since gtest allows one capture of a stream at a time.
        testing::internal::CaptureStderr();
        const ConvertedRecord converted = from_smiles(c.smiles);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.smiles;
        EXPECT_FALSE(converted.converted) << c.smiles;
        // rfind from position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(converted.problem.what.rfind(c.starts, 0), 0u) << converted.problem.what;
        EXPECT_NE(converted.problem.what.find(c.contains), std::string::npos) << converted.problem.what;
        EXPECT_EQ(converted.problem.what.find('\n'), std::string::npos) << converted.problem.what;
        // RDKit opens a log line with a bracketed time such as "[12:34:56] ", so a leftover "] "
        // gives it away.
        EXPECT_EQ(converted.problem.what.find("] "), std::string::npos) << "a time prefix: " << converted.problem.what;
        EXPECT_EQ(converted.problem.record, 3u);
        EXPECT_EQ(converted.problem.line, 5u);
        EXPECT_EQ(converted.problem.name, "m");
    }
}

// The record has no text; the reason in unusable must come back word for word, without the prefix
// that RDKit's own rejections get.
TEST_F(RecordConversion, SaysAColumnMissingBeforeRdkitSeesTheRecord) {
    ChemRecord record;
    record.number = 1;
    record.unusable = "has no column 2 to hold its SMILES";
    const ConvertedRecord converted = omvik::convert_smiles_record(record, {});
    EXPECT_FALSE(converted.converted);
    EXPECT_EQ(converted.problem.what, "has no column 2 to hold its SMILES");
}

TEST_F(RecordConversion, SaysAnSdRecordCutShort) {
    // Title, program and comment lines, then a counts line promising two atoms and one bond. Each
    // cut below ends the text just before a line that is still due.
    const std::string whole =
        "cut\n  prog\n\n  2  1  0  0  0  0            999 V2000\n"
        "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0\n"
        "    1.0000    0.0000    0.0000 O   0  0  0  0  0  0\n"
        "  1  2  1  0  0  0\nM  END\n";
    struct Case {
        std::string text;
        std::string contains;
    };
    // In order: one of two atoms present, no counts line, and both atoms present but no bond.
    const Case cases[] = {
        {whole.substr(0, whole.find("    1.0000")), "RDKit rejects it: EOF hit while reading atoms"},
        {whole.substr(0, whole.find("  2  1")), "RDKit rejects it: Counts line too short"},
        {whole.substr(0, whole.find("  1  2  1")), "RDKit rejects it: EOF hit while reading bonds"},
    };
    for (const Case& c : cases) {
        ChemRecord record;
        record.number = 1;
        record.text = c.text;
        testing::internal::CaptureStderr();
        const ConvertedRecord converted = omvik::convert_sd_record(record, {});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(converted.converted);
        // record.name is not set here: the name comes from the title line, which all three cuts
        // leave in place.
        EXPECT_EQ(converted.problem.name, "cut");
        EXPECT_NE(converted.problem.what.find(c.contains), std::string::npos) << converted.problem.what;
    }
    // The uncut text converts, which shows that the failures above come from the cuts and not from
    // the block itself.
    ChemRecord record;
    record.text = whole;
    const ConvertedRecord converted = omvik::convert_sd_record(record, {});
    ASSERT_TRUE(converted.converted);
    EXPECT_EQ(labels_of(converted), "C O");
    EXPECT_EQ(converted.graph.name, "cut");
}

}  // namespace
