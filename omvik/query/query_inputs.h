#pragma once
// Every query graph of omvik query: the graphs of each query file in turn,
// a file in another format than the text format (--query-from, else told
// as a database's format is; standard input is text) converted first as a
// database would be (SMILES and SD files by omvik-chem, with the command's
// atom labels and hydrogens, so that they meet the database's labels), then
// one graph per --smiles, in the order given. Q numbers follow that order.
// With labels that carry the charge, an atom of a SMILES or SD query
// written without a charge gets a label pattern: its element at any charge.
// A record that gives no graph fails the command: skipping it would
// renumber the queries after it.

#include <string>
#include <vector>

#include "engine/reader/label_map.h"
#include "omvik/options.h"
#include "omvik/output/reporter.h"
#include "omvik/query/query_files.h"

namespace omvik {

// Atoms as a chemist writes them: where `options` label atoms by element and
// charge, atom `node` of `query`, labelled `label`, accepts its element at
// any charge when `label` carries none, as RDKit matches a query read from
// SMILES; a charged one keeps its charge.
void accept_any_charge(const QueryOptions& options, int node, const std::string& label, QueryGraph& query);

// Reads them all with `labels`; false when any could not be read, which has
// been said.
bool read_query_inputs(const QueryOptions& options, LabelMap& labels, const Reporter& report,
                       std::vector<QueryGraph>& queries);

}  // namespace omvik
