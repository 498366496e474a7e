#pragma once
// One record parsed by RDKit and made a graph (molecule_graph.h). RDKit
// sanitizes what it reads (valences, aromaticity) as its readers do by
// default, but assigns no stereochemistry after it: stereo is no part of a
// graph, and assigning it takes a quarter of the time. A record whose
// sanitization fails is read again with every step but the valence check
// (RDKit's partial sanitization), and kept, marked so: its atoms and bonds
// are well defined. The hydrogens the record holds are kept, so that the
// settings decide.
// A record gives no graph when RDKit rejects it even so, when it has more
// than 50,000 atoms (counted before RDKit reads it, whose recursion they
// could overflow), or when it gives no node;
// the problem then carries RDKit's own words (its log lines and exception
// folded into one). The record's name, or its number when it has none, is
// the graph's name. Safe to call from several threads at once once
// capture_rdkit_logs() has run; a record of many atoms needs a thread of
// large_stacks.h.

#include "chem/chem_record.h"
#include "formats/chemistry_settings.h"

namespace omvik {

ConvertedRecord convert_smiles_record(const ChemRecord& record, const ChemistrySettings& settings);
ConvertedRecord convert_sd_record(const ChemRecord& record, const ChemistrySettings& settings);

}  // namespace omvik
