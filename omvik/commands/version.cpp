/*
 * Prints omvik's version and, below it, either the helper's own version answer with its path or
 * the reason no helper was found. A missing helper is no failure.
 */
#include "omvik/commands/version.h"

#include <string>
#include <vector>

#include "omvik/convert/chem_helper.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/reporter.h"
#include "omvik/shards/command_plan.h"

namespace omvik {

int run_version() {
    const Reporter report;
    std::vector<std::string> lines = {std::string("omvik ") + OMVIK_VERSION};
    std::string why;
    const std::string helper = find_chem_helper(why);
    int status = 0;
    if (helper.empty()) {
        lines.push_back("no omvik-chem: " + why);
    } else {
        std::string answer;
        const HelperRun run = run_chem_helper(helper, {"--version"}, 0, &answer);
        status = run.status;
        // A negative status comes with a problem text that is still to be said; after a positive
        // one the helper has already given its reason.
        if (status < 0) report.problem(run.problem);
        if (status == 0) {
            if (!answer.empty() && answer.back() == '\n') answer.pop_back();
            lines.push_back(answer + " (" + helper + ")");
        }
    }
    const int written = print_lines(lines, report);
    return status == 0 ? written : ExitStatus::kFailed;
}

}  // namespace omvik
