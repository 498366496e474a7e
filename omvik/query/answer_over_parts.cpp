/*
 * Runs one command's queries from input to exit status: the queries are read, the outputs opened,
 * the search run, and `output` settles the result. Labels go through the first part's map, so
 * `parts` must not be empty. A failed query read returns before any output is opened.
 */
#include "omvik/query/answer_over_parts.h"

#include "omvik/output/answer_output.h"
#include "omvik/output/exit_status.h"
#include "omvik/query/query_inputs.h"
#include "omvik/query/query_runner.h"
#include "omvik/query/query_settings.h"
#include "omvik/query/record_output.h"

namespace omvik {

int answer_over_parts(const QueryOptions& options, const std::vector<std::unique_ptr<DatabasePart>>& parts,
                      double load_seconds, ProgressLine& progress, const Reporter& report,
                      std::vector<RecordSource> record_sources) {
    RunSettings settings = run_settings_of(options);
    settings.load_seconds = load_seconds;

    std::vector<QueryGraph> queries;
    if (!read_query_inputs(options, parts[0]->labels, report, queries)) return ExitStatus::kFailed;
    const RunInputs inputs = inputs_over(parts, queries, parts[0]->labels);

    AnswerOutput output(options.output, options.stats);
    if (!output.open(report)) return ExitStatus::kFailed;
    RunProgress on_progress;
    if (options.progress.wanted())
        on_progress = [&](uint64_t verified, uint64_t matches) {
            // The search may call this often; due() decides which calls redraw the line.
            if (progress.due())
                progress.update(search_progress_text(verified, matches, progress.elapsed_seconds()));
        };
    ExitStatus status;
    uint64_t matches = 0;
    if (options.records) {
        RecordOutput records(inputs.parts, std::move(record_sources));
        {
            // The buffer lives only for the search: this block destroys it before write_records
            // uses `records`.
            OutputBuffer hits(records);
            matches = answer_queries(inputs, settings, hits, output.stats(), report, status, on_progress);
        }
        // After a failed search no records are written; a failure while writing them is marked in
        // `status`, which finish() then receives.
        if (status.code() != ExitStatus::kFailed && !records.write_records(output.records(), report)) status.failed();
    } else {
        matches = answer_queries(inputs, settings, output.records(), output.stats(), report, status, on_progress);
    }
    progress.clear();
    return output.finish(status.code(), matches > 0, report);
}

}  // namespace omvik
