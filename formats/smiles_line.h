#pragma once
// One line of a SMILES file: its columns are separated by whitespace, the
// SMILES in `smiles_column` and the name in `name_column` (1-based). A name
// column after the SMILES column reaches to the end of the line, trimmed, so
// that "CCO ethyl alcohol" is named "ethyl alcohol" by default; one before
// it is that column alone (files that put the id first). Blank lines and
// lines whose first byte that is not blank is '#' hold no record; neither
// does a first line whose SMILES column reads "smiles" in any case, the
// usual title line (no SMILES is spelt so), told apart as `title`.

#include <cstdint>
#include <string_view>

namespace omvik {

struct SmilesLine {
    enum class Kind { record, no_record, title, missing_column };
    Kind kind = Kind::no_record;
    std::string_view smiles;
    std::string_view name;  // empty when the line has no name column
};

// Splits `line`, the line numbered `line_number` of its file.
SmilesLine split_smiles_line(std::string_view line, uint64_t line_number, unsigned smiles_column, unsigned name_column);

// How many atoms `smiles` writes, counted before any parser reads it: each
// bracket atom, and outside brackets each '*', upper-case letter ("Cl" and
// "Br" count once) and aromatic b, c, n, o, p, s. Exact for a valid SMILES;
// never below the atoms a parser finds.
uint64_t smiles_atoms(std::string_view smiles);

}  // namespace omvik
