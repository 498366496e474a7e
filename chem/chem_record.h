#pragma once
// A record of a SMILES or SD file as it is read, before RDKit parses it, and
// what converting it gives.

#include <cstdint>
#include <string>

#include "formats/byte_range.h"
#include "formats/graph_record.h"
#include "formats/record_problem.h"

namespace omvik {

struct ChemRecord {
    uint64_t number = 0;   // 1-based among the records of its file
    uint64_t line = 0;     // 1-based line where it begins
    std::string text;      // the SMILES, or the SD record's lines
    std::string name;      // SMILES files: the name column as found, not escaped
    std::string unusable;  // why the record cannot go to RDKit, found while reading it; empty if none
    ByteRange range;       // its bytes in the file
};

struct ConvertedRecord {
    bool converted = false;  // `graph` holds it; otherwise `problem` says why not
    // Read again without RDKit's valence check, which rejected it: `problem`
    // says what the check said.
    bool without_valence_check = false;
    GraphRecord graph;
    RecordProblem problem;
    ByteRange range;  // the record's, for the ranges of the graphs written
};

}  // namespace omvik
