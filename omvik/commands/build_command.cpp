// omvik build: the console's index, refused rather than cut short.

#include <optional>

#include "omvik/build/database_build.h"
#include "omvik/commands/sharded_commands.h"
#include "omvik/convert/database_source.h"
#include "omvik/options.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/reporter.h"

namespace omvik {

// Tests for a sharded request first and hands it over untouched. Otherwise the options are
// resolved to a text database, and an empty resolution skips the build and ends in kFailed, as a
// failed build does.
int run_build(const BuildOptions& options) {
    if (is_sharded(options)) return run_sharded_build(options);
    Reporter report;
    const std::optional<BuildOptions> resolved = with_text_database(options, report);
    return resolved && build_database_index(*resolved, report, true) ? ExitStatus::kDone : ExitStatus::kFailed;
}

}  // namespace omvik
