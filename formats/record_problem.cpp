/*
 * Builds the two halves of a bad record's message, without a line end, so that the consequence can
 * follow the description directly.
 */
#include "formats/record_problem.h"

namespace omvik {

std::string describe(const RecordProblem& problem) {
    std::string text = "record " + std::to_string(problem.record);
    if (!problem.name.empty()) text += " '" + problem.name + "'";
    return text + " (line " + std::to_string(problem.line) + "): " + problem.what;
}

const char* consequence(BadRecordRule rule) {
    switch (rule) {
        case BadRecordRule::skip: return "; skipped";
        case BadRecordRule::fail: return "; nothing was written (--strict)";
        case BadRecordRule::fail_queries: return "; no query is answered";
    }
    // Reached only by a value that is none of the enumerators.
    return "; skipped";
}

}  // namespace omvik
