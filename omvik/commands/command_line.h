#pragma once
// omvik's command line: the subcommands and their options, declared once
// for parsing and for --help.

namespace omvik {

// Parses the arguments and runs the subcommand they name; returns the exit
// status. A usage error says what is wrong and the usage on standard error
// and returns 2; --help prints the help on standard output and returns 0.
int run_command_line(int argc, const char* const* argv);

// For std::set_terminate: an exception that escapes a thread (whose
// std::thread gives it nowhere else to go) ends the process with one line
// on standard error and status 2, not an abort.
[[noreturn]] void end_on_uncaught_exception();

}  // namespace omvik
