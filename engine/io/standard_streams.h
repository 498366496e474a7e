#pragma once

namespace omvik {

// What every program does first about its standard streams.

// Opens any of descriptors 0, 1 and 2 that is closed on /dev/null, so that
// no file the program opens later takes its number and receives its output;
// and ignores SIGPIPE, so that a reader of standard output going away makes
// writes fail instead of ending the program before its work is done.
void prepare_standard_streams();

}  // namespace omvik
