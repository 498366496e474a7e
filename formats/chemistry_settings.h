#pragma once
// How molecules become graphs: the choices omvik passes to omvik-chem and
// records in a conversion's stamp.

#include <optional>
#include <string>
#include <string_view>

namespace omvik {

// The label of an atom's node.
enum class AtomLabel {
    element,           // the element symbol, aromatic atoms upper-case ("C", "N", "*")
    element_charge,    // the symbol and the charge as SMILES writes it ("N+", "O-", "Fe+3")
    element_aromatic,  // lower-case symbols for aromatic atoms ("c", "n", "se")
};

// "element", "element+charge", "element+aromatic": the words of --atom-label.
const char* atom_label_name(AtomLabel label);
std::optional<AtomLabel> atom_label_named(std::string_view word);

struct ChemistrySettings {
    AtomLabel atom_label = AtomLabel::element_charge;
    bool keep_hydrogens = false;  // the hydrogens a record holds become nodes
    bool bond_labels = true;      // each bond's edge labelled by its type (--bond-label type), or none
    std::string name_field;       // SD files: the data field that names a record; empty: the title line
    unsigned smiles_column = 1;   // SMILES files: 1-based columns
    unsigned name_column = 2;
};

}  // namespace omvik
