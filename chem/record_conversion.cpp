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
#include "formats/smiles_line.h"
#include "formats/token_escape.h"

namespace omvik {

namespace {

// Records of more atoms are refused before RDKit reads them: it recurses
// once per atom in places, and the stacks of omvik-chem's threads
// (large_stacks.h) hold this many with room to spare.
constexpr uint64_t kMaxAtoms = 50000;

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

// RDKit's sanitization without its valence check: the property cache
// filled leniently, then every other step, aromaticity included.
void sanitize_without_valence_check(RDKit::RWMol& molecule) {
    molecule.updatePropertyCache(/*strict=*/false);
    unsigned failed = 0;
    RDKit::MolOps::sanitizeMol(molecule, failed,
                               RDKit::MolOps::SANITIZE_ALL ^ RDKit::MolOps::SANITIZE_PROPERTIES);
}

enum class Sanitizing { full, without_valence_check };
enum class Reading { read, not_parsed, not_sanitized, too_large };

// The record parsed by `parse` (unsanitized, null when it gives no
// molecule) into `molecule`, then sanitized as `how` says; `words` is what
// RDKit said of a failure.
template <class Parse>
Reading read_as(const Parse& parse, Sanitizing how, const char* no_molecule, std::unique_ptr<RDKit::RWMol>& molecule,
                std::string& words) {
    molecule.reset();
    bool parsed = false;
    try {
        molecule.reset(parse());
        if (!molecule) {
            words = rdkit_words(no_molecule);
            return Reading::not_parsed;
        }
        parsed = true;
        if (molecule->getNumAtoms() > kMaxAtoms) {
            take_rdkit_log_lines();
            return Reading::too_large;
        }
        if (how == Sanitizing::full)
            RDKit::MolOps::sanitizeMol(*molecule);
        else
            sanitize_without_valence_check(*molecule);
        return Reading::read;
    } catch (const std::exception& error) {
        words = rdkit_words(error.what());
    } catch (...) {
        words = rdkit_words("an unknown failure");
    }
    return parsed ? Reading::not_sanitized : Reading::not_parsed;
}

// A record of `declared` atoms read as `parse` gives it: fully sanitized,
// else read again without the valence check (kept, marked so, its problem
// saying why), else rejected with the words of its first failure.
template <class Parse>
ConvertedRecord read_molecule(ConvertedRecord converted, uint64_t declared, const Parse& parse,
                              const ChemistrySettings& settings, const char* no_atom, const char* no_molecule) {
    std::unique_ptr<RDKit::RWMol> molecule;
    std::string words;
    Reading reading = declared > kMaxAtoms ? Reading::too_large
                                           : read_as(parse, Sanitizing::full, no_molecule, molecule, words);
    if (reading == Reading::not_sanitized) {
        std::string relaxed_words;
        if (read_as(parse, Sanitizing::without_valence_check, no_molecule, molecule, relaxed_words) == Reading::read) {
            reading = Reading::read;
            converted.without_valence_check = true;
        }
    }
    if (reading == Reading::too_large) {
        converted.problem.what = "has more than " + std::to_string(kMaxAtoms) + " atoms, the most omvik-chem reads";
        return converted;
    }
    if (reading != Reading::read || converted.without_valence_check)
        converted.problem.what = "RDKit rejects it" + (words.empty() ? std::string() : ": " + words);
    if (reading != Reading::read) return converted;
    return finished(std::move(converted), *molecule, settings, no_atom);
}

}  // namespace

ConvertedRecord convert_smiles_record(const ChemRecord& record, const ChemistrySettings& settings) {
    ConvertedRecord converted = started(record, record.name);
    if (!record.unusable.empty()) {
        converted.problem.what = record.unusable;
        return converted;
    }
    RDKit::SmilesParserParams params;
    params.removeHs = false;
    params.parseName = false;
    params.sanitize = false;
    return read_molecule(
        std::move(converted), smiles_atoms(record.text), [&] { return RDKit::SmilesToMol(record.text, params); },
        settings, "an empty SMILES: no atom", "");
}

ConvertedRecord convert_sd_record(const ChemRecord& record, const ChemistrySettings& settings) {
    std::string name;
    if (settings.name_field.empty())
        name = sd_title(record.text);
    else if (auto value = sd_field(record.text, settings.name_field))
        name = std::move(*value);
    ConvertedRecord converted = started(record, name);
    if (!record.unusable.empty()) {
        converted.problem.what = record.unusable;
        return converted;
    }
    return read_molecule(
        std::move(converted), sd_declared_atoms(record.text).value_or(0),
        [&] { return RDKit::MolBlockToMol(record.text, /*sanitize=*/false, /*removeHs=*/false, /*strictParsing=*/true); },
        settings, "has no atom", "no molecule in the record (cut short?)");
}

}  // namespace omvik
