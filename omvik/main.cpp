// Entry point of omvik.

#include "cli/standard_streams.h"
#include "closed_standard_streams.h"
#include "command_line.h"

int main(int argc, char** argv) {
    omvik::note_closed_standard_streams();
    omvik::prepare_standard_streams();
    return omvik::run_command_line(argc, argv);
}
