/*
 * Turns the gathered count into a single reported line that names the first graph concerned; only
 * strict makes the result false.
 */
#include "omvik/output/undeclared_edges.h"

#include "omvik/output/human_numbers.h"

namespace omvik {

bool UndeclaredEdges::check(const std::string& file, bool strict, const Reporter& report,
                            const std::string& consequence) const {
    // With a zero count first_graph_ may still be -1, which must not reach the message.
    if (count_ == 0) return true;
    std::string what = counted(count_, "edge names", "edges name") + " a node outside its graph's node list (the first in graph " +
                       std::to_string(first_graph_) + ")";
    if (strict) {
        report.problem(file, what + "; " + consequence + " (--strict)");
        return false;
    }
    report.problem(file, "warning: " + what);
    return true;
}

}  // namespace omvik
