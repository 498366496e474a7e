#pragma once
// What omvik info says of a database or a manifest, gathered for whoever
// writes it: the command, or the Python module's Database.info().

#include <string>

#include "omvik/options.h"
#include "omvik/output/reporter.h"

namespace omvik {

// info's text for `options` (empty when there is none to write), its
// problems said through `report`; the command's exit status.
int info_report(const InfoOptions& options, const Reporter& report, std::string& text);

}  // namespace omvik
