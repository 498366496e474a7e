// omvik on SMILES and SD files, run as a program with omvik-chem beside it:
// omvik convert's records and messages, omvik build and query reading the
// files directly, --smiles against the same graph as text, conversions kept
// and found stale, and omvik without its helper.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/chem/chem_test_data.h"
#include "tests/support/run_omvik.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::omvik_in;
using testing_support::read_file;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;
namespace fs = std::filesystem;

// The OMVIK macro has to be set at compile time. Only the missing-helper test uses this path, to
// copy the binary to a folder of its own.
const std::string kOmvik = OMVIK;

// Titles, comments, blank lines, names with spaces, a record without a
// name, and two bad records.
const char* const kMolecules =
    "SMILES Name\n"
    "c1ccccc1O phenol\n"
    "CCO ethyl alcohol\n"
    "# a comment\n"
    "\n"
    "[Na+].[Cl-]\n"
    "C1CC( broken\n"
    "[H][H] hydrogen\n";

const char* const kMoleculesText =
    "#phenol\n7\nC C C C C C O\n7\n0 1::\n0 5::\n1 2::\n2 3::\n3 4::\n4 5::\n5 6:-\n"
    "#ethyl%20alcohol\n3\nC C O\n2\n0 1:-\n1 2:-\n"
    "#3\n2\nNa+ Cl-\n0\n";

const std::string kBrokenLine =
    "omvik: mols.smi: record 4 'broken' (line 7): RDKit rejects it: SMILES Parse Error: syntax error while parsing: "
    "C1CC(; SMILES Parse Error: Failed parsing SMILES 'C1CC(' for input: 'C1CC('";
// RDKit reads [H][H], but with hydrogens left out the graph would have no nodes, so the record
// counts as a bad one rather than giving an empty graph.
const std::string kHydrogenLine =
    "omvik: mols.smi: record 5 'hydrogen' (line 8): has only hydrogens, which become nodes only with --keep-hydrogens";

// The elapsed time differs between runs, so the summary can only be matched by pattern. The
// optional "s" covers counts of one.
const char* const kSummary = R"(converted \d+ graphs?, \d+ records? skipped, \d+\.\d\d s)";

// Takes the summary out together with its newline, so that what is left of stderr can be compared
// exactly. Text holding no summary comes back unchanged.
std::string without_summary(const std::string& err) {
    return std::regex_replace(err, std::regex(std::string(kSummary) + "\n"), "");
}

TEST(ChemCommand, ConvertWritesEachRecordAndSaysEachBadOne) {
    TempDir dir;
    write_file(dir.file("mols.smi"), kMolecules);
    const RunResult run = omvik_in(dir, "convert mols.smi -o mols.txt");
    // Skipped records do not make the run fail: the status stays 0, and only the messages and the
    // summary tell of them.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(dir.file("mols.txt")), kMoleculesText);
    // regex_match has to cover the whole of stderr, so one message too many or in another order
    // fails here. The two fixed lines are escaped because they hold parentheses and dots.
    EXPECT_TRUE(std::regex_match(
        run.err, std::regex(testing_support::escaped(kBrokenLine + "; skipped\n" + kHydrogenLine + "; skipped\n") +
                            "converted 3 graphs, 2 records skipped, \\d+\\.\\d\\d s\n")))
        << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(ChemCommand, StrictFailsAtTheFirstBadRecordWritingNothing) {
    TempDir dir;
    write_file(dir.file("mols.smi"), kMolecules);
    // Text put in the output file beforehand shows that a strict failure leaves an existing file
    // as it was, which looking for an absent file could not show.
    write_file(dir.file("mols.txt"), "earlier");
    const RunResult convert = omvik_in(dir, "convert --strict mols.smi -o mols.txt");
    EXPECT_EQ(convert.status, 2);
    EXPECT_EQ(convert.err, kBrokenLine + "; nothing was written (--strict)\n");
    EXPECT_EQ(read_file(dir.file("mols.txt")), "earlier");
    // build has no output file to name, so the files it would put beside the source are looked for
    // instead: the conversion and its stamp.
    const RunResult build = omvik_in(dir, "build --strict mols.smi");
    EXPECT_EQ(build.status, 2);
    EXPECT_EQ(build.err, kBrokenLine + "; nothing was written (--strict)\n");
    EXPECT_FALSE(fs::exists(dir.file("mols.smi.omvik.txt")));
    EXPECT_FALSE(fs::exists(dir.file("mols.smi.omvik.stamp")));
}

TEST(ChemCommand, ThreadsChangeNothingOfTheOutput) {
    SKIP_WITHOUT_RDKIT_DATA();
    TempDir dir;
    std::string smiles, sd;
    // Everything up to the first newline is dropped from each copy, so the heading line is not
    // repeated among the molecules, where it would be read as a record.
    for (int copy = 0; copy < 60; ++copy)
        smiles += read_file(kConvertedSmi).substr(read_file(kConvertedSmi).find('\n') + 1);
    for (int copy = 0; copy < 8; ++copy) sd += read_file(kCdk2Sdf);
    // The bad record stands between two blocks of 60 copies, so with eight threads its number and
    // the place of its message depend on work done on both sides of it.
    write_file(dir.file("many.smi"), smiles + "C1CC( bad\n" + smiles);
    write_file(dir.file("many.sdf"), sd);
    for (const char* file : {"many.smi", "many.sdf"}) {
        const RunResult one = omvik_in(dir, std::string("convert -q -j 1 ") + file + " -o one.txt");
        const RunResult all = omvik_in(dir, std::string("convert -q -j 8 ") + file + " -o all.txt");
        EXPECT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(all.status, 0) << all.err;
        // This comparison relies on -q, since the summary's time would differ between two runs.
        EXPECT_EQ(all.err, one.err);
        // Two outputs that were both empty or cut short would also be equal, so a least size is
        // asked for first.
        EXPECT_GT(read_file(dir.file("one.txt")).size(), 50000u);
        EXPECT_EQ(read_file(dir.file("all.txt")), read_file(dir.file("one.txt"))) << file;
    }
}

TEST(ChemCommand, ReadsGzippedSdFilesAsThePlainOnes) {
    SKIP_WITHOUT_RDKIT_DATA();
    TempDir dir;
    fs::copy_file(kCdk2Sdf, dir.file("cdk2.sdf"));
    // -k keeps the plain file beside the compressed one, and the next step converts that plain
    // file for the comparison.
    ASSERT_EQ(testing_support::run_in(dir.path(), "gzip -k cdk2.sdf").status, 0);
    ASSERT_EQ(omvik_in(dir, "convert -q cdk2.sdf -o plain.txt").status, 0);
    const RunResult gzipped = omvik_in(dir, "convert -q cdk2.sdf.gz -o gzipped.txt");
    EXPECT_EQ(gzipped.status, 0) << gzipped.err;
    EXPECT_EQ(read_file(dir.file("gzipped.txt")), read_file(dir.file("plain.txt")));
    // One known record, with its 17 atoms, is looked for so that the equality above cannot hold
    // merely because both files lack molecules.
    EXPECT_NE(read_file(dir.file("plain.txt")).find("#ZINC03814457\n17\n"), std::string::npos);
}

TEST(ChemCommand, TextItWroteComesBackByteForByteThroughGspan) {
    SKIP_WITHOUT_RDKIT_DATA();
    TempDir dir;
    ASSERT_EQ(omvik_in(dir, "convert -q --keep-hydrogens " + kCdk2Sdf + " -o first.txt").status, 0);
    // The endings of the file names choose the formats here. A name, label or edge order lost on
    // the way through gspan would show up as a difference in second.txt.
    ASSERT_EQ(omvik_in(dir, "convert -q first.txt -o set.gspan").status, 0);
    ASSERT_EQ(omvik_in(dir, "convert -q set.gspan -o second.txt").status, 0);
    EXPECT_EQ(read_file(dir.file("second.txt")), read_file(dir.file("first.txt")));
}

TEST(ChemCommand, NamesSdRecordsByADataFieldOrByTheirNumber) {
    TempDir dir;
    // The block starts with a newline, so whatever is put before it becomes the record's title
    // line, and the block alone is a record with an empty title.
    const std::string block =
        "\n  test\n\n  1  0  0  0  0  0            999 V2000\n"
        "    0.0000    0.0000    0.0000 N   0  0  0  0  0  0\nM  END\n";
    // The first record has both a title and an ID field, the second neither, so each way of naming
    // meets one record it can name and one it cannot.
    write_file(dir.file("two.sdf"), "title one" + block + "> <ID>\nA 1\n\n$$$$\n" + block + "$$$$\n");
    ASSERT_EQ(omvik_in(dir, "convert -q two.sdf -o titles.txt").status, 0);
    EXPECT_EQ(read_file(dir.file("titles.txt")), "#title%20one\n1\nN\n0\n#2\n1\nN\n0\n");
    ASSERT_EQ(omvik_in(dir, "convert -q --name-field ID two.sdf -o ids.txt").status, 0);
    // With --name-field the field replaces the title: the first record is "A 1", not "title one".
    // The second has no such field and falls back to its number, 2.
    EXPECT_EQ(read_file(dir.file("ids.txt")), "#A%201\n1\nN\n0\n#2\n1\nN\n0\n");
}

TEST(ChemCommand, QueryGivenAsSmilesAnswersAsTheSameGraphAsText) {
    TempDir dir;
    write_file(dir.file("mols.smi"), kMolecules);
    // The same seven nodes and seven edges on one line, the edges without bond labels. The answers
    // are still expected to equal those of the SMILES forms, whose bonds are typed.
    write_file(dir.file("phenol.txt"), "#phenol 7 C C C C C C O 7 0 1 1 2 2 3 3 4 4 5 5 0 5 6\n");
    write_file(dir.file("phenol.smi"), "c1ccccc1O phenol\n");
    const RunResult build = omvik_in(dir, "build -q mols.smi");
    ASSERT_EQ(build.status, 0) << build.err;
    for (const char* mode : {"", "--count", "--graphs --names"}) {
        const RunResult text = omvik_in(dir, std::string("query mols.smi phenol.txt ") + mode);
        const RunResult smiles = omvik_in(dir, std::string("query mols.smi --smiles c1ccccc1O ") + mode);
        const RunResult file = omvik_in(dir, std::string("query mols.smi phenol.smi ") + mode);
        EXPECT_EQ(text.status, 0) << text.err;
        // Without this check the comparisons below would also hold if none of the three queries
        // found anything.
        EXPECT_NE(text.out, "");
        EXPECT_EQ(smiles.out, text.out) << mode;
        EXPECT_EQ(smiles.status, 0) << smiles.err;
        EXPECT_EQ(file.out, text.out) << mode;
    }
    // The --smiles queries follow the files' graphs, in the order given.
    const RunResult numbered = omvik_in(dir, "query mols.smi --smiles '[Na+]' phenol.txt --smiles CO --graphs");
    // phenol.txt is query 0 although it comes second on the command line; [Na+] is query 1 and CO
    // query 2. Phenol is found in graph 0, the sodium ion in graph 2, and a C-O single bond in
    // both phenol (0) and ethyl alcohol (1).
    EXPECT_EQ(numbered.out, "0\t0\n1\t2\n2\t0\n2\t1\n");
    const RunResult named = omvik_in(dir, "query mols.smi --smiles 'C O' --count --total --format jsonl");
    EXPECT_EQ(named.status, 2);
}

TEST(ChemCommand, RefusesABadSmilesQueryAnsweringNone) {
    TempDir dir;
    write_file(dir.file("mols.smi"), kMolecules);
    ASSERT_EQ(omvik_in(dir, "build -q mols.smi").status, 0);
    // The good query comes first, so the empty output checked below shows that the SMILES are all
    // read before an answer is printed.
    const RunResult run = omvik_in(dir, "query mols.smi --smiles C --smiles 'C1CC('");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err,
        "omvik: --smiles 'C1CC(': RDKit rejects it: SMILES Parse Error: syntax error while parsing: C1CC(; SMILES "
        "Parse Error: Failed parsing SMILES 'C1CC(' for input: 'C1CC('; no query is answered\n");
}

// The steps share one folder and depend on their order: a build, queries against the fresh
// conversion, two mismatched settings, a change to the source, and then two ways of converting
// again.
TEST(ChemCommand, KeepsTheConversionAndRefusesItStale) {
    TempDir dir;
    write_file(dir.file("mols.smi"), kMolecules);
    const RunResult build = omvik_in(dir, "build mols.smi");
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(read_file(dir.file("mols.smi.omvik.txt")), kMoleculesText);
    EXPECT_TRUE(fs::exists(dir.file("mols.smi.omvik.txt.index")));
    EXPECT_NE(read_file(dir.file("mols.smi.omvik.stamp")).find("from smiles\n"), std::string::npos);
    // Bonds match by type: phenol's aromatic C:C is no C-C.
    EXPECT_EQ(omvik_in(dir, "query mols.smi --smiles CCO --graphs").out, "0\t1\n");
    // With bond labels ignored, the C, C and O along phenol's ring and hydroxyl also match, so
    // graph 0 joins graph 1.
    EXPECT_EQ(omvik_in(dir, "query mols.smi --smiles CCO --graphs --edge-labels ignore").out, "0\t0\n0\t1\n");

    // Only query is given this advice here. info is told to run `omvik build` instead, so its
    // messages are spelled out in full.
    const std::string advice = "; add --build to make it again\n";
    // The source has not changed at this point. A label setting other than the stamped one is
    // enough to make the conversion stale.
    const RunResult relabelled = omvik_in(dir, "query --atom-label element+aromatic mols.smi --smiles CCO");
    EXPECT_EQ(relabelled.status, 2);
    EXPECT_EQ(
        relabelled.err,
        "omvik: mols.smi: its conversion mols.smi.omvik.txt is stale: it was converted with --atom-label element+charge, "
        "not with --atom-label element+aromatic" +
            advice);
    const RunResult hydrogens = omvik_in(dir, "info --keep-hydrogens mols.smi");
    EXPECT_EQ(hydrogens.err,
              "omvik: mols.smi: its conversion mols.smi.omvik.txt is stale: it was converted without --keep-hydrogens, "
              "not with --keep-hydrogens; `omvik build mols.smi` makes it again\n");

    // The stream is a temporary, closed at the end of the statement, so the added line is in the
    // file before omvik runs again.
    std::ofstream(dir.file("mols.smi"), std::ios::app) << "CCCC butane\n";
    const RunResult changed = omvik_in(dir, "query mols.smi --smiles CCCC");
    EXPECT_EQ(changed.status, 2);
    EXPECT_EQ(changed.err,
              "omvik: mols.smi: its conversion mols.smi.omvik.txt is stale: mols.smi has changed since it was "
              "converted" +
                  advice);
    const RunResult info = omvik_in(dir, "info mols.smi");
    EXPECT_EQ(info.status, 2);
    EXPECT_EQ(info.err,
              "omvik: mols.smi: its conversion mols.smi.omvik.txt is stale: mols.smi has changed since it was "
              "converted; `omvik build mols.smi` makes it again\n");

    const RunResult remade = omvik_in(dir, "query --build mols.smi --smiles CCCC --graphs --names");
    EXPECT_EQ(remade.status, 0) << remade.err;
    EXPECT_EQ(remade.out, "0\tbutane\n");
    // Converting again from within query reports the same two bad records as a plain convert does,
    // here compared exactly once the timed summary is taken out.
    EXPECT_EQ(without_summary(remade.err), kBrokenLine + "; skipped\n" + kHydrogenLine + "; skipped\n");
    // A build always makes a stale conversion again.
    std::ofstream(dir.file("mols.smi"), std::ios::app) << "CCCCC pentane\n";
    EXPECT_EQ(omvik_in(dir, "build -q mols.smi").status, 0);
    // The five graphs are phenol, ethyl alcohol, the salt, butane and pentane. The expected text
    // is 30 characters long, hence the length cut from the output.
    EXPECT_EQ(omvik_in(dir, "info mols.smi").out.substr(0, 30), "mols.smi.omvik.txt: 5 graphs, ");
}

TEST(ChemCommand, KeepsConversionsInTheCacheFolderWhenAsked) {
    TempDir dir;
    write_file(dir.file("mols.smi"), kMolecules);
    const RunResult build = omvik_in(dir, "build -q --cache cache/conversions mols.smi");
    ASSERT_EQ(build.status, 0) << build.err;
    // Nothing new may lie beside the source, only the cache folder, which omvik has to create
    // itself along with the folder inside it.
    EXPECT_EQ(testing_support::files_in(dir.path()), (std::vector<std::string>{"cache", "mols.smi"}));
    // Named by the file's name and a hash of its path.
    const std::vector<std::string> cached = testing_support::files_in(dir.path() / "cache/conversions");
    ASSERT_GE(cached.size(), 3u);
    for (const std::string& file : cached)
        EXPECT_TRUE(std::regex_match(file, std::regex(R"(mols\.smi\.[0-9a-f]{8}\.omvik\.(stamp|ranges|txt.*))"))) << file;
    // The query has to name the cache too, or it would look beside the source. Each line is query,
    // graph and count: phenol and ethyl alcohol hold one oxygen each, and the salt, having none,
    // gets no line.
    EXPECT_EQ(omvik_in(dir, "query --cache cache/conversions mols.smi --smiles O --count").out, "0\t0\t1\n0\t1\t1\n");
}

TEST(ChemCommand, SaysWhenItsHelperIsMissing) {
    TempDir dir;
    fs::create_directory(dir.file("bin"));
    // Only omvik is copied, so its new folder holds no omvik-chem for it to find.
    fs::copy_file(kOmvik, dir.file("bin/omvik"));
    write_file(dir.file("mols.smi"), kMolecules);
    write_file(dir.file("db.txt"), "#g 1 C 0\n");
    // PATH is cut down to the system folders, which must not hold an omvik-chem if this test is to
    // mean anything.
    const std::string lone = "PATH=/usr/bin:/bin bin/omvik ";
    const RunResult build = testing_support::run_in(dir.path(), lone + "build mols.smi");
    EXPECT_EQ(build.status, 2);
    EXPECT_EQ(build.err,
              "omvik: mols.smi: SMILES and SD files are read by omvik-chem, which is not installed beside omvik (in " +
                  fs::canonical(dir.file("bin")).string() + ") nor on PATH\n");
    // A text database is read without the helper, so its absence must not stop this build.
    EXPECT_EQ(testing_support::run_in(dir.path(), lone + "build -q db.txt").status, 0);
    // A fresh conversion needs no helper.
    ASSERT_EQ(omvik_in(dir, "build -q mols.smi").status, 0);
    const RunResult query = testing_support::run_in(dir.path(), lone + "query mols.smi db.txt --graphs");
    EXPECT_EQ(query.status, 0) << query.err;
    // The lone carbon of db.txt is found in phenol and ethyl alcohol but not in the salt.
    EXPECT_EQ(query.out, "0\t0\n0\t1\n");
}

TEST(ChemCommand, RefusesFormatsItCannotTellOrWrite) {
    TempDir dir;
    write_file(dir.file("mols.smi"), kMolecules);
    write_file(dir.file("notes.dat"), "hello\n");
    const RunResult unknown = omvik_in(dir, "convert notes.dat -o notes.txt");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err,
              "omvik: notes.dat: its format cannot be told: expected a text database (.txt), gspan (.gspan, first line "
              "'t # <id>'), SMILES (.smi) or an SD file (.sdf, .mol), each also gzipped (.gz); --from names the format "
              "of a file named otherwise\n");
    // The input reads well here. It is the ending of the output name that is refused.
    const RunResult molecules = omvik_in(dir, "convert mols.smi -o back.smi");
    EXPECT_EQ(molecules.status, 2);
    EXPECT_EQ(molecules.err,
              "omvik: back.smi: omvik writes no SMILES or SD files (its graphs keep no bond orders); "
              "expected .txt or .gspan, or --to text or gspan\n");
    const RunResult untold = omvik_in(dir, "convert mols.smi -o out.dat");
    EXPECT_EQ(untold.status, 2);
    EXPECT_EQ(untold.err,
              "omvik: out.dat: the format to write cannot be told from its name; expected .txt or .gspan, or "
              "--to text or gspan\n");
    write_file(dir.file("water.dat"), "O water\n");
    // With both formats named, the .dat ending no longer matters, and "-o -" sends the result to
    // stdout. Water is one node, as its hydrogens are left out, and "t # -1" closes the gspan
    // text.
    EXPECT_EQ(omvik_in(dir, "convert -q --from smiles --to gspan water.dat -o -").out, "t # water\nv 0 O\nt # -1\n");
}

}  // namespace
