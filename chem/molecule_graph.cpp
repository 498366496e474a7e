/*
 * Builds a labelled graph from an RDKit molecule in two passes: atoms first, which numbers the
 * kept ones, then bonds, whose ends are translated through that numbering. The label functions
 * depend only on their arguments, and no mutable state is shared between calls.
 */
#include "chem/molecule_graph.h"

#include <GraphMol/ROMol.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

#include "formats/token_escape.h"

namespace omvik {

namespace {

constexpr unsigned kHydrogen = 1;
// Marks an atom without a node; no node index reaches this value at the atom counts omvik-chem
// accepts.
constexpr uint32_t kDropped = std::numeric_limits<uint32_t>::max();

// "+", "-", "+2", "-3": the charge as SMILES writes it in brackets.
std::string charge_text(int charge) {
    if (charge == 0) return {};
    std::string text(1, charge > 0 ? '+' : '-');
    const int size = charge > 0 ? charge : -charge;
    // A charge of one is written as the bare sign: +1 gives "+", -2 gives "-2".
    if (size > 1) text += std::to_string(size);
    return text;
}

}  // namespace

std::string bond_label(const RDKit::Bond& bond) {
    using Type = RDKit::Bond::BondType;
    switch (bond.getBondType()) {
        case Type::SINGLE: return "-";
        case Type::DOUBLE: return "=";
        case Type::TRIPLE: return "#";
        case Type::AROMATIC: return ":";
        case Type::QUADRUPLE: return "$";
        case Type::DATIVE: return "DATIVE";
        case Type::DATIVEONE: return "DATIVEONE";
        case Type::DATIVEL: return "DATIVEL";
        case Type::DATIVER: return "DATIVER";
        case Type::HYDROGEN: return "HYDROGEN";
        case Type::IONIC: return "IONIC";
        case Type::ZERO: return "ZERO";
        case Type::ONEANDAHALF: return "ONEANDAHALF";
        case Type::UNSPECIFIED: return "UNSPECIFIED";
        // Types not listed above share one label, so they cannot be told apart in the graph.
        default: return "OTHER";
    }
}

std::string atom_label(const RDKit::Atom& atom, AtomLabel choice) {
    std::string symbol = atom.getSymbol();
    switch (choice) {
        case AtomLabel::element: break;
        case AtomLabel::element_charge: symbol += charge_text(atom.getFormalCharge()); break;
        // An aromatic nitrogen becomes "n", any other stays "N"; charges are left out.
        case AtomLabel::element_aromatic:
            if (atom.getIsAromatic())
                for (char& c : symbol) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            break;
    }
    // Symbols hold no whitespace; an escaped label is one token whatever RDKit gives.
    return escaped(symbol);
}

GraphRecord molecule_graph(const RDKit::ROMol& molecule, const ChemistrySettings& settings, std::string name) {
    GraphRecord graph;
    graph.name = std::move(name);
    std::vector<uint32_t> node_of(molecule.getNumAtoms(), kDropped);
    for (const RDKit::Atom* atom : molecule.atoms()) {
        // Isotopes of hydrogen have atomic number 1 too, so they are dropped alike. Node numbers
        // close up over the gap: for atoms H, C, O, the carbon is node 0 and the oxygen node 1.
        if (atom->getAtomicNum() == kHydrogen && !settings.keep_hydrogens) continue;
        node_of[atom->getIdx()] = static_cast<uint32_t>(graph.labels.size());
        graph.labels.push_back(atom_label(*atom, settings.atom_label));
    }
    for (const RDKit::Bond* bond : molecule.bonds()) {
        const uint32_t u = node_of[bond->getBeginAtomIdx()], v = node_of[bond->getEndAtomIdx()];
        if (u == kDropped || v == kDropped) continue;
        graph.edges.emplace_back(std::min(u, v), std::max(u, v));
        // Pushed only for a kept bond, so edge_labels[i] belongs to edges[i]; without bond labels
        // the list stays empty.
        if (settings.bond_labels) graph.edge_labels.push_back(bond_label(*bond));
    }
    return graph;
}

}  // namespace omvik
