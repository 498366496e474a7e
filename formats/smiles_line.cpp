/*
 * Splits a line of text into views of its SMILES and name columns, and counts atoms by scanning
 * characters. Splitting trims the line first and searches columns in that trimmed view, so the
 * results point into the caller's text and must not outlive it.
 */
#include "formats/smiles_line.h"

#include <algorithm>
#include <cctype>

#include "formats/trimmed.h"

namespace omvik {

namespace {

// The 1-based column `column` of `line`, or an empty view with `start` at
// the end when the line has fewer columns. `start` is where it begins.
std::string_view column_of(std::string_view line, unsigned column, std::size_t& start) {
    std::size_t at = 0;
    for (unsigned number = 1;; ++number) {
        while (at < line.size() && is_c_space(line[at])) ++at;
        if (at == line.size()) break;
        std::size_t end = at;
        while (end < line.size() && !is_c_space(line[end])) ++end;
        if (number == column) {
            start = at;
            return line.substr(at, end - at);
        }
        at = end;
    }
    // Numbering starts at 1, so column 0 ends here too, as an empty view.
    start = line.size();
    return {};
}

bool reads_smiles(std::string_view word) {
    static constexpr std::string_view kTitle = "smiles";
    // Sizes are compared first because std::equal would read past the end of kTitle for a longer
    // word.
    return word.size() == kTitle.size() && std::equal(word.begin(), word.end(), kTitle.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

}  // namespace

SmilesLine split_smiles_line(std::string_view line, uint64_t line_number, unsigned smiles_column,
                             unsigned name_column) {
    SmilesLine split;
    line = trimmed(line);
    if (line.empty() || line.front() == '#') return split;
    std::size_t smiles_start = 0, name_start = 0;
    split.smiles = column_of(line, smiles_column, smiles_start);
    if (split.smiles.empty()) {
        split.kind = SmilesLine::Kind::missing_column;
        return split;
    }
    if (line_number == 1 && reads_smiles(split.smiles)) {
        split.kind = SmilesLine::Kind::title;
        split.smiles = {};
        return split;
    }
    split.kind = SmilesLine::Kind::record;
    split.name = column_of(line, name_column, name_start);
    // In "CCO ethyl alcohol" column 2 starts at 4, so the name becomes everything from there,
    // "ethyl alcohol"; no blanks trail because the line is already trimmed.
    if (name_column > smiles_column && !split.name.empty()) split.name = line.substr(name_start);
    return split;
}

uint64_t smiles_atoms(std::string_view smiles) {
    uint64_t atoms = 0;
    bool in_brackets = false;
    for (char c : smiles) {
        if (in_brackets) {
            // Everything up to ']' belongs to the atom counted at '[': "c1cc[nH]c1" gives 5, and
            // an unclosed bracket hides the rest.
            in_brackets = c != ']';
            continue;
        }
        if (c == '[') {
            in_brackets = true;
            ++atoms;
        } else if (c == '*' || (c >= 'A' && c <= 'Z') || std::string_view("bcnops").find(c) != std::string_view::npos) {
            ++atoms;
        }
    }
    return atoms;
}

}  // namespace omvik
