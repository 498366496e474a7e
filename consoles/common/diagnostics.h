#pragma once
// One line on standard error about a failure the commands otherwise keep
// silent. When standard output is a terminal it is flushed first, so that
// the two streams read in order on the screen; a pipe is never flushed
// early, so a stalled or vanished reader cannot hold up or lose the line.

#include <string>

namespace omvik {

void report_problem(const std::string& line);

}  // namespace omvik
