/*
 * Asks the system about descriptors 0 and 1 once and keeps the answers, which read false until
 * note_closed_standard_streams has run.
 */
#include "engine/io/closed_standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace omvik {

namespace {

bool input_closed = false;
bool output_closed = false;

// Only EBADF counts as closed.
bool closed(int fd) { return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

}  // namespace

void note_closed_standard_streams() {
    input_closed = closed(STDIN_FILENO);
    output_closed = closed(STDOUT_FILENO);
}

bool standard_input_was_closed() { return input_closed; }
bool standard_output_was_closed() { return output_closed; }

}  // namespace omvik
