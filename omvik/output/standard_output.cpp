/*
 * Writes a whole text to standard output, counting a vanished reader as success and reporting
 * other failures.
 */
#include "omvik/output/standard_output.h"

#include <unistd.h>

#include "engine/io/fd_target.h"

namespace omvik {

bool write_standard_output(const std::string& text, const Reporter& report) {
    FdTarget out(STDOUT_FILENO);
    if (out.write_bytes(text.data(), text.size()) || out.reader_gone()) return true;
    report.problem("standard output", out.error());
    return false;
}

}  // namespace omvik
