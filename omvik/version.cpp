/*
 * Prints the program's version and, where a helper is found, the answer that helper gives to
 * --version with its path.
 */
#include "version.h"

#include <string>
#include <vector>

#include "chem_helper.h"
#include "command_plan.h"
#include "exit_status.h"
#include "reporter.h"

namespace omvik {

int run_version() {
    const Reporter report;
    std::vector<std::string> lines = {std::string("omvik ") + OMVIK_VERSION};
    std::string why;
    const std::string helper = find_chem_helper(why);
    if (helper.empty()) {
        // A helper that is not found is a line of the output, not a failure.
        lines.push_back("no omvik-chem: " + why);
        return print_plan(lines, report);
    }
    std::string answer, problem;
    const int status = run_chem_helper(helper, {"--version"}, problem, &answer);
    // Only a negative status has its problem reported here, but any nonzero one ends in kFailed,
    // after the program's own version is printed.
    if (status < 0) report.problem(problem);
    if (status != 0) {
        print_plan(lines, report);
        return ExitStatus::kFailed;
    }
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    lines.push_back(answer + " (" + helper + ")");
    return print_plan(lines, report);
}

}  // namespace omvik
