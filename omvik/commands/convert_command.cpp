// omvik convert: a graph file written in another format (README.md,
// "Graph file formats").

#include <unistd.h>

#include "engine/io/input_file.h"
#include "engine/io/output_destination.h"
#include "engine/io/same_file.h"
#include "formats/file_format.h"
#include "omvik/convert/chem_helper.h"
#include "omvik/convert/graph_file_conversion.h"
#include "omvik/options.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/reporter.h"

namespace omvik {

namespace {

// Settles a source and a target format, each from the option that names it or else from the input
// file and the output's name, then hands the work to one of two converters. Chemistry inputs go to
// run_chem_request, the rest through a GraphFileJob to the graph file conversion. Refusals come
// before this code opens any destination; they are said through the one Reporter and end in
// kFailed. For a GraphFileJob, "-" as output leads through to_standard_output, which sets up the
// buffer and the destination itself.
constexpr const char* kStandardOutput = "-";

// Why the format of `input` could not be told: it cannot be read, or it
// is in none of the formats.
std::string unknown_format(const std::string& input) {
    InputFailure failure;
    // Opened just to tell the two cases apart: a failed open brings its own detail, while a
    // successful one leaves the unrecognised format as the reason.
    const int fd = open_regular_file(input, failure);
    if (fd < 0) return failure.detail;
    ::close(fd);
    return std::string("its format cannot be told: expected ") + kKnownFormats;
}

bool to_standard_output(const GraphFileJob& job, const Reporter& report) {
    // A reader that went away wanted no more graphs.
    OutputDestination standard_output(kStandardOutput, {}, ReaderGone::done);
    ConversionCounts counts;
    bool written = false;
    {
        // The buffer has a block of its own so that it is gone before finish() settles the
        // destination it writes to; `written` carries the result of the flush out of that block.
        OutputBuffer out(standard_output.target());
        if (!convert_graph_file(job, out, report, counts)) return false;
        written = out.flush();
    }
    // finish() is told how the flush went, and its answer alone decides between success and a
    // reported problem.
    if (standard_output.finish(written)) return true;
    report.problem(standard_output.shown(), standard_output.problem());
    return false;
}

}  // namespace

int run_convert(const ConvertOptions& options) {
    Reporter report;
    // Compared before anything is opened for writing, because output written over the input would
    // destroy what is still to be read. "-" is left out, as it stands for a stream and not a path.
    if (options.output != kStandardOutput && same_file(options.output, options.input)) {
        report.problem(options.output, "is the file being converted; write the conversion to another file");
        return ExitStatus::kFailed;
    }
    const std::optional<GraphFormat> from =
        options.from.empty() ? format_of_file(options.input) : format_named(options.from);
    if (!from) {
        report.problem(options.input, unknown_format(options.input));
        return ExitStatus::kFailed;
    }
    const std::optional<GraphFormat> to =
        options.to.empty() ? format_of_name(options.output) : format_named(options.to);
    // Two refusals share this branch, and whether `to` is set picks the message: a chemistry
    // format was recognised but cannot be written, or no format was recognised at all.
    if (!to || is_chemistry(*to)) {
        report.problem(options.output, to ? "omvik writes no SMILES or SD files (its graphs keep no bond orders); "
                                            "expected .txt or .gspan, or --to text or gspan"
                                          : "the format to write cannot be told from its name; "
                                            "expected .txt or .gspan, or --to text or gspan");
        return ExitStatus::kFailed;
    }
    const BadRecordRule rule = options.strict ? BadRecordRule::fail : BadRecordRule::skip;
    // This path hands over the output name as it stands, "-" included, so to_standard_output plays
    // no part in it.
    if (is_chemistry(*from)) {
        ChemRequest request;
        request.input = options.input;
        request.from = *from;
        request.to = *to;
        request.output = options.output;
        request.settings = options.chemistry;
        request.threads = options.threads;
        request.bad_records = rule;
        request.quiet = options.quiet;
        return run_chem_request(request, options.input, report) ? ExitStatus::kDone : ExitStatus::kFailed;
    }
    const GraphFileJob job{options.input, *from, *to, rule};
    const bool converted = options.output == kStandardOutput
                               ? to_standard_output(job, report)
                               : convert_graph_file_to(job, options.output, options.quiet, report);
    return converted ? ExitStatus::kDone : ExitStatus::kFailed;
}

}  // namespace omvik
