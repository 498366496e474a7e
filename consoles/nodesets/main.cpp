// Entry point of omvik_console_nodesets: a thread count, then the command.

#include <iostream>
#include <string>

#include "consoles/common/usage.h"
#include "consoles/nodesets/nodeset_commands.h"
#include "engine/io/standard_streams.h"
#include "engine/reader/c_number.h"

namespace nodesets {
int32_t NTHREADS = 1;
}  // namespace nodesets

int main(int argc, char** argv) {
    omvik::prepare_standard_streams();
    if (argc <= 1) {
        omvik::too_few_parameters();
        return 0;
    }
    // The thread count comes first, so the mode and files sit one place later: the arguments `4 -b
    // db.txt` give argc 4.
    nodesets::NTHREADS = omvik::parse_c_int(argv[1]);
    // argv[2] is read only when argc exceeds 2; with a thread count alone, neither command matches
    // and the usage lines are printed.
    const std::string mode = argc > 2 ? argv[2] : "";
    if (mode == "-b" && argc == 4) {
        if (!nodesets::graph_build(argv[3]))
            std::cout << "Errore irreversibile. Impossibile creare il database." << std::endl;
    } else if (mode == "-f" && argc == 5) {
        if (!nodesets::graph_find(argv[3], argv[4]))
            std::cout << "Errore irreversibile. Impossibile individuare i candidati." << std::endl;
    } else {
        usage();
    }
    // The status is 0 for a failed command as well.
    return 0;
}
