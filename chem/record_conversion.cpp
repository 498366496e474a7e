/*
 * Parses one SMILES or SD record with RDKit and yields either its graph or a problem worded for
 * the report. Both converters take the same path: the number, line and name are filled in first,
 * RDKit parses and then sanitizes, and the result is finished or rejected. RDKit's messages arrive
 * through a per-thread buffer, so a record must be parsed and its log lines taken on one thread,
 * before that thread begins another record.
 */
#include "chem/record_conversion.h"

#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/ROMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "chem/molecule_graph.h"
#include "chem/rdkit_log_capture.h"
#include "formats/sd_records.h"
#include "formats/token_escape.h"

namespace omvik {

namespace {

// What RDKit said about the record: its log lines, then the exception's
// text unless a log line said it already, joined by "; ".
std::string rdkit_words(const std::string& exception_text) {
    // Taking the lines also empties the buffer, so the next record on this thread starts without
    // them.
    std::vector<std::string> lines = take_rdkit_log_lines();
    if (!exception_text.empty() && std::find(lines.begin(), lines.end(), exception_text) == lines.end())
        lines.push_back(exception_text);
    std::string words;
    for (const std::string& line : lines) words += (words.empty() ? "" : "; ") + line;
    return words;
}

ConvertedRecord rejected(ConvertedRecord converted, const std::string& exception_text) {
    const std::string words = rdkit_words(exception_text);
    converted.problem.what = "RDKit rejects it" + (words.empty() ? std::string() : ": " + words);
    return converted;
}

ConvertedRecord started(const ChemRecord& record, std::string_view name) {
    ConvertedRecord converted;
    converted.problem.record = record.number;
    converted.problem.line = record.line;
    // An empty name stays empty here, and finished() then names the graph by the record number.
    converted.problem.name = escaped(name);
    return converted;
}

// The graph of `molecule`, or the problem of a record that gives no node.
ConvertedRecord finished(ConvertedRecord converted, const RDKit::ROMol& molecule, const ChemistrySettings& settings,
                         const char* no_atom) {
    // Left in the buffer, they would be blamed on the next record this thread rejects.
    take_rdkit_log_lines();  // warnings about a record that is read change nothing of its graph
    std::string name =
        converted.problem.name.empty() ? std::to_string(converted.problem.record) : converted.problem.name;
    converted.graph = molecule_graph(molecule, settings, std::move(name));
    if (!converted.graph.labels.empty()) {
        converted.converted = true;
        return converted;
    }
    // "[H][H]" has two atoms but gives no node when hydrogens are dropped, so it gets the second
    // text; a molecule without atoms gets no_atom.
    converted.problem.what =
        molecule.getNumAtoms() == 0 ? no_atom : "has only hydrogens, which become nodes only with --keep-hydrogens";
    return converted;
}

}  // namespace

ConvertedRecord convert_smiles_record(const ChemRecord& record, const ChemistrySettings& settings) {
    ConvertedRecord converted = started(record, record.name);
    // RDKit has not been called for this record, so there are no log lines to fold in.
    if (!record.unusable.empty()) {
        converted.problem.what = record.unusable;
        return converted;
    }
    std::unique_ptr<RDKit::RWMol> molecule;
    try {
        RDKit::SmilesParserParams params;
        params.removeHs = false;
        params.parseName = false;
        // Sanitizing is switched off in the parser and done by hand below, which leaves out the
        // stereochemistry step the parser would add.
        params.sanitize = false;
        molecule.reset(RDKit::SmilesToMol(record.text, params));
        if (molecule) RDKit::MolOps::sanitizeMol(*molecule);
    } catch (const std::exception& error) {
        return rejected(std::move(converted), error.what());
    } catch (...) {
        return rejected(std::move(converted), "an unknown failure");
    }
    // A null molecule without an exception leaves the log lines as the sole source of the reason.
    if (!molecule) return rejected(std::move(converted), {});
    return finished(std::move(converted), *molecule, settings, "an empty SMILES: no atom");
}

ConvertedRecord convert_sd_record(const ChemRecord& record, const ChemistrySettings& settings) {
    std::string name;
    // With a name field set, the title is no fallback: record 7 without that field is named "7".
    if (settings.name_field.empty())
        name = sd_title(record.text);
    else if (auto value = sd_field(record.text, settings.name_field))
        name = std::move(*value);
    ConvertedRecord converted = started(record, name);
    std::unique_ptr<RDKit::RWMol> molecule;
    try {
        molecule.reset(
            RDKit::MolBlockToMol(record.text, /*sanitize=*/false, /*removeHs=*/false, /*strictParsing=*/true));
        // A failure here throws and is caught below like a parse failure; the unique_ptr frees the
        // molecule.
        if (molecule) RDKit::MolOps::sanitizeMol(*molecule);
    } catch (const std::exception& error) {
        return rejected(std::move(converted), error.what());
    } catch (...) {
        return rejected(std::move(converted), "an unknown failure");
    }
    if (!molecule) return rejected(std::move(converted), "no molecule in the record (cut short?)");
    return finished(std::move(converted), *molecule, settings, "has no atom");
}

}  // namespace omvik
