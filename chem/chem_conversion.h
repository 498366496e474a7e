#pragma once
// What omvik-chem does: the records of a SMILES or SD file (or SMILES given
// on its command line) converted on several threads and written in their
// order as a text database or a gspan file. A record that gives no graph is
// one line on standard error, and is skipped or fails the job, as
// `bad_records` says; a failed job writes nothing.

#include <string>
#include <vector>

#include "formats/chemistry_settings.h"
#include "formats/file_format.h"
#include "formats/record_problem.h"

namespace omvik {

struct ChemJob {
    std::string input;                // a SMILES or SD file, ".gz" read through gzip
    std::vector<std::string> smiles;  // or these SMILES, each a graph named by its text
    GraphFormat from = GraphFormat::smiles;
    GraphFormat to = GraphFormat::text;
    std::string output;  // "-" is standard output; a file is replaced only when all went well
    std::string ranges;  // where each graph's record lies in `input` (record_ranges.h); empty: not written
    ChemistrySettings settings;
    unsigned threads = 1;
    BadRecordRule bad_records = BadRecordRule::skip;
    bool quiet = false;  // no summary
    int report_fd = -1;  // where the report of its end goes (formats/helper_report.h); -1: nowhere
};

// Runs the job; the exit status: 0 written (records may have been skipped),
// 2 a failure, said on standard error. Then reports on `report_fd`.
int run_chem_job(const ChemJob& job);

}  // namespace omvik
