#pragma once
// The answer of omvik query over database parts already opened (a whole
// database is one part): the queries read with the first part's labels and
// relabelled for the others, answered into standard output or -o FILE and
// --stats FILE. With --records, `record_sources` hold the records of the
// parts, one each (empty: each part's own text database; record_output.h).
// Returns the exit status.

#include <memory>
#include <vector>

#include "omvik/convert/database_source.h"
#include "omvik/options.h"
#include "omvik/output/progress_line.h"
#include "omvik/output/reporter.h"
#include "omvik/query/database_part.h"

namespace omvik {

int answer_over_parts(const QueryOptions& options, const std::vector<std::unique_ptr<DatabasePart>>& parts,
                      double load_seconds, ProgressLine& progress, const Reporter& report,
                      std::vector<RecordSource> record_sources = {});

}  // namespace omvik
