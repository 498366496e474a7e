#pragma once
// A molecule as a graph: a node per heavy atom, in the molecule's atom
// order, and an edge per bond between two of them, lower node first. Bond orders are not
// kept: the search matches labels and edges only. Hydrogens the molecule
// holds as atoms become nodes labelled "H" with `keep_hydrogens` (their
// bonds edges), and are dropped otherwise; implicit hydrogens never are
// atoms.

#include <string>

#include "formats/chemistry_settings.h"
#include "formats/graph_record.h"

namespace RDKit {
class Atom;
class Bond;
class ROMol;
}  // namespace RDKit

namespace omvik {

// The label of `atom`'s node under `choice`: see AtomLabel.
std::string atom_label(const RDKit::Atom& atom, AtomLabel choice);
// The label of `bond`'s edge: its type as SMILES writes it (- = # : $), or
// RDKit's name of the type for the others (DATIVE, ...).
std::string bond_label(const RDKit::Bond& bond);

// The graph of `molecule`, named `name` (a token). No node at all when the
// molecule has no atom the settings keep.
GraphRecord molecule_graph(const RDKit::ROMol& molecule, const ChemistrySettings& settings, std::string name);

}  // namespace omvik
