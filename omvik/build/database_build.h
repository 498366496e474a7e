#pragma once
// Building one database's index and its sidecar, as `omvik build` does, for
// the build command, the sharded build and the query's --build.

#include "omvik/options.h"
#include "omvik/output/reporter.h"

namespace omvik {

// Builds `options.db`'s index, saying what goes wrong through `report`; true
// when it was written. `summary` says the one-line summary.
bool build_database_index(const BuildOptions& options, const Reporter& report, bool summary);

}  // namespace omvik
