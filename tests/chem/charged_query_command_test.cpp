// Charged atoms in SMILES queries, run as omvik would be: an atom written
// without a charge matches its element at any charge, one written with a
// charge only that charge, under each --atom-label, on a whole database and
// on its shards answered directly or through a run and its merge.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_omvik.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::omvik_in;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

// An acid, its carboxylate, a quaternary ammonium, an amine, pyridinium.
const char* const kMolecules =
    "CC(=O)O acid\n"
    "CC(=O)[O-] carboxylate\n"
    "C[N+](C)(C)C ammonium\n"
    "CN amine\n"
    "c1cc[nH+]cc1 pyridinium\n";

}  // namespace

TEST(ChargedQueries, MatchAChargeOnlyWhereTheQueryWritesOne) {
    struct Case {
        const char* labels;  // --atom-label
        const char* smiles;
        const char* graphs;  // --graphs
    };
    const Case cases[] = {
        {"element+charge", "C(=O)O", "0\t0\n0\t1\n"},
        {"element+charge", "C(=O)[O-]", "0\t1\n"},
        {"element+charge", "CN", "0\t2\n0\t3\n"},
        {"element+charge", "[N+]", "0\t2\n0\t4\n"},
        {"element+charge", "[N]", "0\t2\n0\t3\n0\t4\n"},  // a bracket without a charge is no demand
        {"element+charge", "c1cc[nH+]cc1", "0\t4\n"},
        {"element+charge", "c1ccncc1", "0\t4\n"},
        {"element+charge", "[N-]", ""},
        // Without charges in the labels every atom matches its element.
        {"element", "C(=O)[O-]", "0\t0\n0\t1\n"},
        {"element", "[N+]", "0\t2\n0\t3\n0\t4\n"},
        {"element+aromatic", "[N+]", "0\t2\n0\t3\n"},
        {"element+aromatic", "c1cc[nH+]cc1", "0\t4\n"},
    };
    TempDir dir;
    write_file(dir.file("mols.smi"), kMolecules);
    for (const Case& c : cases) {
        const RunResult run = omvik_in(dir, std::string("query -q --build --atom-label ") + c.labels +
                                                " mols.smi --graphs --smiles '" + c.smiles + "'");
        EXPECT_EQ(run.out, c.graphs) << c.labels << " " << c.smiles;
        EXPECT_EQ(run.status, *c.graphs ? 0 : 1) << c.labels << " " << c.smiles << ": " << run.err;
    }
}

TEST(ChargedQueries, AnswerOnShardsAsOnTheWholeDatabase) {
    TempDir dir;
    write_file(dir.file("mols.smi"), kMolecules);
    ASSERT_EQ(omvik_in(dir, "shard -q mols.smi --into 2 -o shards").status, 0);
    const std::string queries = " --smiles 'C(=O)O' --smiles '[N+]' --count";
    const RunResult whole = omvik_in(dir, "query -q --build mols.smi" + queries);
    EXPECT_EQ(whole.out, "0\t0\t1\n0\t1\t1\n1\t2\t1\n1\t4\t1\n");
    EXPECT_EQ(omvik_in(dir, "query -q --build shards/manifest.tsv" + queries).out, whole.out);
    ASSERT_EQ(omvik_in(dir, "query -q --build shards/manifest.tsv --run r" + queries).status, 0);
    EXPECT_EQ(omvik_in(dir, "merge shards/manifest.tsv --run r").out, whole.out);
}

// An atom at any charge still lets the edge-triple counts drop what its bonds
// cannot meet: C#N reaches the amine, the ammonium and the pyridinium by
// their atoms, and none by its triple bond.
TEST(ChargedQueries, BondCountsFilterThroughAnyCharge) {
    TempDir dir;
    write_file(dir.file("mols.smi"), kMolecules);
    const RunResult run = omvik_in(dir, "query -q --build mols.smi --graphs --stats stats.json --smiles 'C#N'");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(testing_support::read_file(dir.file("stats.json")).find("\"candidates\":0,"), std::string::npos)
        << testing_support::read_file(dir.file("stats.json"));
}
