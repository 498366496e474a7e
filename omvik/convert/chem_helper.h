#pragma once
// omvik-chem, the helper program that reads SMILES and SD files with RDKit:
// omvik links no RDKit library, so that no command pays for loading them
// unless it reads one of those files. Found beside the running omvik first,
// then on PATH (empty entries skipped); run without a shell, its arguments
// passed as they are. It reports its end on a pipe of its own
// (formats/helper_report.h), and dies with the thread that started it
// (PR_SET_PDEATHSIG), so that a killed omvik leaves no helper writing on:
// that thread waits for it, and so outlives it.

#include <string>
#include <vector>

#include "formats/chemistry_settings.h"
#include "formats/file_format.h"
#include "formats/record_problem.h"
#include "omvik/output/reporter.h"

namespace omvik {

// The RDKit version omvik-chem was built with ("2022.09.3"), recorded in
// conversion stamps; empty when omvik was built without RDKit.
std::string chem_rdkit_version();

// The helper's path; empty, with `why` saying why there is none, when it
// is not installed or omvik was built without RDKit.
std::string find_chem_helper(std::string& why);

struct HelperRun {
    int status = -1;      // its exit status; -1: `problem` says what went wrong
    std::string problem;  // empty when the helper said its own failure
};

// Runs the helper `path` with `arguments` (what follows its name) and waits
// for it, at most `seconds` when positive (then it is killed); its standard
// output is omvik's, or with `output` it is gathered there (256 MiB at most).
// A status of -1 when it could not be run, was stopped or killed, or ended
// without its report: exiting 0 so is no success, failing so is said here.
// Its standard error is omvik's, or the descriptor `errors` when given.
HelperRun run_chem_helper(const std::string& path, const std::vector<std::string>& arguments, double seconds,
                          std::string* output = nullptr, int errors = -1);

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
    bool quiet = true;    // no summary
    double seconds = 0;   // the longest wait for the helper; 0: none
};

// Where the helper is looked for before PATH, instead of the running
// program's folder: for a program that is not omvik (python3 running the
// module).
void look_for_chem_helper_in(const std::string& folder);

// Finds the helper and has it make `request`; with output "-", what it
// writes lands in `*written`. False after a failure: the helper says its
// own (through `report` too when that gathers its lines); that it is
// missing, or could not run, is said through `report` about the file
// `shown`.
bool run_chem_request(const ChemRequest& request, const std::string& shown, const Reporter& report,
                      std::string* written = nullptr);

}  // namespace omvik
