// omvik on molecules RDKit's valence check rejects (kept, counted, refused
// by --strict, and older conversions remade), on records it must refuse
// (a NUL inside, a ring too large for RDKit), on a file that does not read
// as the format it was taken for, and on query files of their own format.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/support/run_omvik.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

using testing_support::omvik_in;

// Two molecules that read only without the valence check, one that does
// not read even so, and one RDKit accepts.
const char* const kValences =
    "C(C)(C)(C)(C)C pentavalent carbon\n"
    "c1cccc1 bad\n"
    "[Al](C)(C)(C)(C)(C)(C)(C)(C)C nine\n"
    "CCO ethanol\n";

// The first carbon has four branches and one more neighbour, five bonds in all. Only the strict
// run prints this line; otherwise the molecule is kept and merely counted.
const std::string kPentavalent =
    "omvik: mols.smi: record 1 'pentavalent%20carbon' (line 1): RDKit rejects it: Explicit valence for atom # 0 C, 5, "
    "is greater than permitted";

TEST(KeptMoleculesCommand, KeepsTheMoleculesTheValenceCheckRejectsAndCountsThem) {
    ts::TempDir dir;
    ts::write_file(dir.file("mols.smi"), kValences);
    const ts::RunResult run = omvik_in(dir, "convert mols.smi -o mols.txt");
    EXPECT_EQ(run.status, 0);
    // The rejected second record leaves no gap: the three kept molecules follow one another in the
    // order of the file.
    EXPECT_EQ(ts::read_file(dir.file("mols.txt")),
              "#pentavalent%20carbon\n6\nC C C C C C\n5\n0 1:-\n0 2:-\n0 3:-\n0 4:-\n0 5:-\n"
              "#nine\n10\nAl C C C C C C C C C\n9\n0 1:-\n0 2:-\n0 3:-\n0 4:-\n0 5:-\n0 6:-\n0 7:-\n0 8:-\n0 9:-\n"
              "#ethanol\n3\nC C O\n2\n0 1:-\n1 2:-\n");
    // The two molecules kept without the check get no line of their own, only a place in the
    // summary. The rest of RDKit's kekulization message is left open, but nothing else may appear
    // on stderr.
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex("omvik: mols.smi: record 2 'bad' \\(line 2\\): RDKit rejects it: Can't kekulize mol[^\n]*; "
                            "skipped\nconverted 3 graphs, 1 record skipped, 2 records read without valence checks, "
                            "\\d+\\.\\d\\d s\n")))
        << run.err;

    ts::write_file(dir.file("mols.txt"), "earlier");
    // Strict stops at record 1, which the plain run kept, and not at record 2, the first one that
    // run skipped.
    const ts::RunResult strict = omvik_in(dir, "convert --strict mols.smi -o mols.txt");
    EXPECT_EQ(strict.status, 2);
    EXPECT_EQ(strict.err, kPentavalent + "; nothing was written (--strict)\n");
    EXPECT_EQ(ts::read_file(dir.file("mols.txt")), "earlier");

    // As queries they read as the database's molecules do.
    ASSERT_EQ(omvik_in(dir, "build -q mols.smi").status, 0);
    // The query itself breaks the valence rule and is read with the same leniency. Only graph 0
    // has a carbon with five carbon neighbours; the crowded atom in "nine" is aluminium.
    const ts::RunResult query = omvik_in(dir, "query mols.smi --smiles 'C(C)(C)(C)(C)C' --graphs --names");
    EXPECT_EQ(query.status, 0) << query.err;
    EXPECT_EQ(query.out, "0\tpentavalent%20carbon\n");
}

TEST(KeptMoleculesCommand, RemakesAConversionStampedBeforeTheValenceRule) {
    ts::TempDir dir;
    ts::write_file(dir.file("mols.smi"), kValences);
    ASSERT_EQ(omvik_in(dir, "build -q mols.smi").status, 0);
    const std::string stamp = ts::read_file(dir.file("mols.smi.omvik.stamp"));
    const std::size_t rule = stamp.find("valence-check ");
    // Without this line in the stamp the edit below would go wrong: both searches would fail, and
    // the stamp would be written out twice over instead of losing a line.
    ASSERT_NE(rule, std::string::npos) << stamp;
    // Cuts out the whole valence-check line, from its first character through its newline, and
    // keeps the rest. The source is untouched, so the absent line is the only reason for the
    // conversion to be stale.
    ts::write_file(dir.file("mols.smi.omvik.stamp"), stamp.substr(0, rule) + stamp.substr(stamp.find('\n', rule) + 1));
    const ts::RunResult refused = omvik_in(dir, "query mols.smi --smiles C");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              "omvik: mols.smi: its conversion mols.smi.omvik.txt is stale: it was converted before the molecules "
              "RDKit's valence check rejects were kept; add --build to make it again\n");
    // A plain build is enough to convert again, with no extra option.
    ASSERT_EQ(omvik_in(dir, "build -q mols.smi").status, 0);
    // Every carbon counts once: 6 in the pentavalent molecule, 9 around the aluminium and 2 in
    // ethanol make 17.
    EXPECT_EQ(omvik_in(dir, "query mols.smi --smiles C --count --total").out, "0\t17\n");
}

TEST(KeptMoleculesCommand, RefusesARecordHoldingANulAndARingTooLargeForRdkit) {
    ts::TempDir dir;
    // One atom at each end and 99,998 between them make a ring of 100,000 atoms, twice the limit
    // of 50,000.
    const std::string ring = "C1" + std::string(99998, 'C') + "C1";
    // The length 8 is given because a string built from the bare literal would end at the NUL,
    // leaving just "C". The sound record at the end shows that reading goes on after both
    // refusals.
    ts::write_file(dir.file("mols.smi"), std::string("C\0O cut\n", 8) + ring + " ring\nCCO ethanol\n");
    // Both thread counts must give the same file and the same messages, in the order of the
    // records.
    for (unsigned threads : {1u, 3u}) {
        const std::string jobs = "-j " + std::to_string(threads);
        const ts::RunResult run = omvik_in(dir, "convert " + jobs + " mols.smi -o mols.txt");
        EXPECT_EQ(run.status, 0) << jobs;
        EXPECT_EQ(ts::read_file(dir.file("mols.txt")), "#ethanol\n3\nC C O\n2\n0 1:-\n1 2:-\n") << jobs;
        EXPECT_TRUE(std::regex_match(
            run.err, std::regex(ts::capped_threads_note(threads) +
                                "omvik: mols.smi: record 1 'cut' \\(line 1\\): holds a NUL byte, which no molecule's "
                                "text holds; skipped\n"
                                "omvik: mols.smi: record 2 'ring' \\(line 2\\): has more than 50000 atoms, the most "
                                "omvik-chem reads; skipped\nconverted 1 graph, 2 records skipped, \\d+\\.\\d\\d s\n")))
            << run.err;
    }
}

// A text database, a gspan file or numbers read as SMILES: each line a
// record RDKit rejects.
TEST(KeptMoleculesCommand, StopsAtOnceWhenTheFirstThousandRecordsAreAllBad) {
    ts::TempDir dir;
    std::string numbers, gspan;
    // Each number makes one record of its line. Each gspan graph takes two lines, so db.gspan has
    // 2,000 lines to be tried as SMILES.
    for (int i = 0; i < 1000; ++i) {
        numbers += std::to_string(i) + " n\n";
        gspan += "t # " + std::to_string(i) + "\nv 0 C\n";
    }
    ts::write_file(dir.file("numbers.smi"), numbers);
    ts::write_file(dir.file("db.gspan"), gspan);
    const ts::RunResult convert = omvik_in(dir, "convert numbers.smi -o numbers.txt");
    EXPECT_EQ(convert.status, 2);
    EXPECT_EQ(convert.err,
              "omvik: numbers.smi: does not read as SMILES: the first 1,000 records are all bad; nothing was written\n");
    EXPECT_FALSE(fs::exists(dir.file("numbers.txt")));

    ts::write_file(dir.file("q.txt"), "#q 1 C 0\n");
    // --from overrides the .gspan ending for the database, while q.txt is still read as text.
    const ts::RunResult query = omvik_in(dir, "query db.gspan q.txt --from smiles --build");
    EXPECT_EQ(query.status, 2);
    EXPECT_EQ(query.err,
              "omvik: db.gspan: does not read as SMILES: the first 1,000 records are all bad; nothing was written\n");
    // The full list of files shows that the given-up conversion left nothing behind, neither a
    // conversion nor a stamp.
    EXPECT_EQ(ts::files_in(dir.path()),
              (std::vector<std::string>{"db.gspan", "numbers.smi", "q.txt"}));

    // One record that reads among the first thousand: each bad one is said.
    ts::write_file(dir.file("late.smi"), numbers.substr(0, numbers.rfind("999 n\n")) + "C late\n");
    // The last number line was replaced by "C late", so the thousandth record is the first that
    // reads. That is just soon enough for the file to count as SMILES.
    const ts::RunResult late = omvik_in(dir, "convert late.smi -o late.txt");
    // With 999 messages on stderr, only the beginning is shown if this fails.
    EXPECT_EQ(late.status, 0) << late.err.substr(0, 300);
    EXPECT_EQ(ts::read_file(dir.file("late.txt")), "#late\n1\nC\n0\n");
    EXPECT_NE(late.err.find("record 999 'n' (line 999)"), std::string::npos);
    EXPECT_NE(late.err.find("converted 1 graph, 999 records skipped"), std::string::npos);
}

TEST(KeptMoleculesCommand, ReadsQueryFilesInTheFormatQueryFromNamesAndTheDatabaseInItsOwn) {
    ts::TempDir dir;
    ts::write_file(dir.file("mols.txt"), "#ethanol 3 C C O 2 0 1 1 2\n#methane 1 C 0\n");
    // The name ends in .txt but the content is SMILES, so the file reads rightly only if
    // --query-from outweighs the ending.
    ts::write_file(dir.file("q.smi.txt"), "CO methanol\n");
    ASSERT_EQ(omvik_in(dir, "build -q mols.txt").status, 0);
    // The text database has no bond labels for a SMILES query's to meet.
    const ts::RunResult as_smiles =
        omvik_in(dir, "query mols.txt q.smi.txt --query-from smiles --bond-label none --graphs --names");
    EXPECT_EQ(as_smiles.status, 0) << as_smiles.err;
    // A bonded C and O are found in ethanol. Methane has no oxygen and gives no line.
    EXPECT_EQ(as_smiles.out, "0\tethanol\n");
    EXPECT_EQ(as_smiles.out, omvik_in(dir, "query mols.txt --smiles CO --bond-label none --graphs --names").out);
    // The database was read as the text it is: had --query-from applied to it as well, a
    // conversion would lie beside it.
    EXPECT_FALSE(fs::exists(dir.file("mols.txt.omvik.txt")));
}

}  // namespace
