#pragma once
// One line on standard error about a failure the commands otherwise keep
// silent. Standard output is flushed first so that a combined capture of
// both streams reads in order.

#include <string>

void report_problem(const std::string& line);

// The system's reason for the last failed call, e.g. "No such file or directory".
std::string last_os_error();
