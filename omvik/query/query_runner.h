#pragma once
// Answers the queries of a command on one or more threads with the output of
// one thread, byte for byte. Each query's candidates are cut into runs of
// consecutive graphs; workers take runs in order, across queries, and write
// each run's records into a buffer of its own; the runs are handed to the
// output in order, where the command-wide cap (--limit) and a query's
// timeout cut them. A run's records depend on its graphs alone (every cap
// but --limit is per graph), so cutting changes nothing. A query's
// candidates are those of each database part in turn, parts in order.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "omvik/output/exit_status.h"
#include "omvik/output/reporter.h"
#include "omvik/output/result_writer.h"
#include "omvik/query/database_part.h"
#include "omvik/query/query_files.h"
#include "omvik/query/run_settings.h"

namespace omvik {

struct RunInputs {
    std::vector<DatabasePart*> parts;   // in the order of their graph numbers
    std::vector<QueryGraph>* queries;  // as read, in the first part's label ids
    // Beside each of `parts`, or none when every part searches the queries
    // as read: the queries as that part's search needs them.
    std::vector<PartQueries> part_queries;

    MstlGraph& query(std::size_t part, std::size_t number) const {
        return part_queries.empty() ? *(*queries)[number].graph : part_queries[part].query(*queries, number);
    }
    const LabelSets* query_label_sets(std::size_t part, std::size_t number) const {
        return part_queries.empty() ? nullptr : part_queries[part].query_label_sets(number);
    }
};

// The inputs of one answer of `queries` over every part of `parts`, the
// queries read with `read_with`: the first part's labels, or a copy of them
// that the queries added to. The queries are relabelled for each part that
// needs it (relabel_queries).
RunInputs inputs_over(const std::vector<std::unique_ptr<DatabasePart>>& parts, std::vector<QueryGraph>& queries,
                      const LabelMap& read_with);

// What the progress line shows, as the runs are written.
using RunProgress = std::function<void(uint64_t candidates_verified, uint64_t matches)>;

// Answers every query into `out` (and one stats line per query into
// `stats` when given), saying problems through `report` and marking
// `status`. Returns the number of matches written.
uint64_t answer_queries(const RunInputs& inputs, const RunSettings& settings, OutputBuffer& out, OutputBuffer* stats,
                        const Reporter& report, ExitStatus& status, const RunProgress& progress);

}  // namespace omvik
