// Entry point of omvik.

#include <cstring>

#include "cli/standard_streams.h"
#include "command_line.h"
#include "version.h"

int main(int argc, char** argv) {
    omvik::prepare_standard_streams();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return omvik::run_version();
    return omvik::run_command_line(argc, argv);
}
