#pragma once
// A command's whole answer written to standard output at once.

#include <string>

#include "omvik/output/reporter.h"

namespace omvik {

// Writes `text` to standard output; false after saying through `report` why
// it could not be written (a full disk, a closed pipe's error). A reader
// that went away is no failure: `head` wanted no more.
bool write_standard_output(const std::string& text, const Reporter& report);

}  // namespace omvik
