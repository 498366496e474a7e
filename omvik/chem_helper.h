#pragma once
// omvik-chem, the helper program that reads SMILES and SD files with RDKit:
// omvik links no RDKit library, so that no command pays for loading them
// unless it reads one of those files. Found beside the running omvik first,
// then on PATH; run without a shell, its arguments passed as they are.

#include <string>
#include <vector>

#include "formats/chemistry_settings.h"
#include "formats/file_format.h"
#include "formats/record_problem.h"
#include "reporter.h"

namespace omvik {

// The RDKit version omvik-chem was built with ("2022.09.3"), recorded in
// conversion stamps; empty when omvik was built without RDKit.
std::string chem_rdkit_version();

// The helper's path; empty, with `why` saying why there is none, when it
// is not installed or omvik was built without RDKit.
std::string find_chem_helper(std::string& why);

// Runs the helper `path` with `arguments` (what follows its name) and waits
// for it; its standard output is omvik's, or with `output` it is gathered
// there. Returns its exit status, or -1 with `problem` set when it could not
// be run or did not exit by itself.
int run_chem_helper(const std::string& path, const std::vector<std::string>& arguments, std::string& problem,
                    std::string* output = nullptr);

// A conversion for the helper to make.
struct ChemRequest {
    std::string input;                // a SMILES or SD file
    std::vector<std::string> smiles;  // or these SMILES (query graphs named by their text)
    GraphFormat from = GraphFormat::smiles;
    GraphFormat to = GraphFormat::text;
    std::string output;  // "-": gathered into the caller's string
    std::string ranges;  // where each graph's record lies in `input` (record_ranges.h); empty: not written
    ChemistrySettings settings;
    unsigned threads = 1;
    BadRecordRule bad_records = BadRecordRule::skip;
    bool quiet = true;  // no summary
};

// Finds the helper and has it make `request`; with output "-", what it
// writes lands in `*written`. False after a failure: the helper says its
// own; that it is missing, or could not run, is said through `report` about
// the file `shown`.
bool run_chem_request(const ChemRequest& request, const std::string& shown, const Reporter& report,
                      std::string* written = nullptr);

}  // namespace omvik
