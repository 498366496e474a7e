#pragma once
// A record of an input file that gives no graph (it cannot be parsed, or it
// gives no node): what is said of it on standard error, where a conversion
// skips it or, under --strict, stops at it.

#include <cstdint>
#include <string>

namespace omvik {

struct RecordProblem {
    uint64_t record = 0;  // 1-based, among the records of the file
    uint64_t line = 0;    // 1-based, where the record begins
    std::string name;     // as it would have been written (escaped); may be empty
    std::string what;     // "RDKit cannot parse the SMILES 'C1CC(' (...)"
};

// "record 7 'aspirin' (line 12): <what>"; without a name "record 7 (line 12): <what>".
std::string describe(const RecordProblem& problem);

// What becomes of a bad record, and of the conversion.
enum class BadRecordRule {
    skip,          // the record is left out
    fail,          // --strict: the conversion fails and writes nothing
    fail_queries,  // query graphs: the command answers no query
};

// Said after a bad record's line: "; skipped", "; nothing was written
// (--strict)", "; no query is answered".
const char* consequence(BadRecordRule rule);

}  // namespace omvik
