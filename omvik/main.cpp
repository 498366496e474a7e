// Entry point of omvik.

#include <cstring>
#include <exception>

#include "engine/io/closed_standard_streams.h"
#include "engine/io/standard_streams.h"
#include "omvik/commands/command_line.h"
#include "omvik/commands/version.h"

// Sets up the streams and the terminate handler before either command runs. `--version` is
// answered here only as the sole argument; otherwise run_command_line gets the arguments
// unchanged.
int main(int argc, char** argv) {
    omvik::note_closed_standard_streams();
    omvik::prepare_standard_streams();
    std::set_terminate(omvik::end_on_uncaught_exception);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return omvik::run_version();
    return omvik::run_command_line(argc, argv);
}
