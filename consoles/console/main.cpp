// Entry point of omvik_console: checks the arguments and runs one command.

#include <iostream>
#include <string>

#include "consoles/common/usage.h"
#include "consoles/console/commands.h"
#include "engine/io/standard_streams.h"

int main(int argc, char** argv) {
    omvik::prepare_standard_streams();
    if (argc <= 1) {
        omvik::too_few_parameters();
        return 0;
    }
    const std::string mode = argv[1];
    // argc counts the program name, so -b takes exactly one file and -f exactly two; any other
    // count or mode prints the usage lines.
    if (mode == "-b" && argc == 3) {
        if (!graph_build(argv[2])) std::cout << "Errore irreversibile. Impossibile creare il database." << std::endl;
    } else if (mode == "-f" && argc == 4) {
        if (!graph_find(argv[2], argv[3]))
            std::cout << "Errore irreversibile. Impossibile individuare i candidati." << std::endl;
    } else {
        usage();
    }
    // A failed command ends here too: it shows in the printed text, not in the exit status.
    return 0;
}
