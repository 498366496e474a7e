/*
 * Writes the help to standard output rather than standard error, and leaves the exit status to the
 * caller.
 */
#include "consoles/common/usage.h"

#include <iostream>

void usage() {
    std::cout << "\nusage:" << std::endl;
    std::cout << "omvik_console -b db_file.txt \tBuild only" << std::endl;
    std::cout << "omvik_console -f db_file.txt query_file.txt\tQuery only" << std::endl;
}

void omvik::too_few_parameters() {
    std::cout << "\nToo few parameters.\n" << std::endl;
    usage();
}
