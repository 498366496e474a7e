#pragma once
// The settings of the query runner that a query command's options ask for.

#include "omvik/options.h"
#include "omvik/query/run_settings.h"

namespace omvik {

ResultMode mode_of(const QueryOptions& options);

// Everything but load_seconds, which the command measures.
RunSettings run_settings_of(const QueryOptions& options);

}  // namespace omvik
