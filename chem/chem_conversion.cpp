/*
 * Turns molecules, given as SMILES arguments, a SMILES file or an SD file, into graphs in the
 * output file or on standard output. Each kind of input is wrapped as a function that gives the
 * next record, so that one Conversion serves all three: it gathers records into batches, converts
 * them and writes the results in turn. Bad records are skipped or end the job, by the job's rule.
 * Outputs are opened before the first record is read and finished only after the input has ended
 * without a problem and the buffers are flushed, with the optional ranges file first.
 */
#include "chem/chem_conversion.h"


#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include "chem/chem_record.h"
#include "chem/large_stacks.h"
#include "chem/ordered_batches.h"
#include "chem/rdkit_log_capture.h"
#include "chem/record_conversion.h"
#include "engine/io/output_destination.h"
#include "formats/bad_record_lines.h"
#include "formats/byte_input.h"
#include "formats/file_lines.h"
#include "formats/graph_writer.h"
#include "formats/helper_report.h"
#include "formats/record_ranges.h"
#include "formats/sd_records.h"
#include "formats/smiles_line.h"
#include "omvik/output/conversion_summary.h"
#include "omvik/output/elapsed_seconds.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/reporter.h"

namespace omvik {

namespace {


// A batch is a few hundred records: enough to keep a thread busy for a
// while, few enough that the first lines come soon.
constexpr std::size_t kBatchRecords = 256;
// Counts record text only. The limit is tested before a record is read, so the last one may pass
// it: of records of 300,000 bytes a batch takes four, since three make 900,000, still below
// 1,048,576.
constexpr std::size_t kBatchBytes = 1 << 20;

// RDKit reads a SMILES only up to a NUL byte: the record would lose its end.
constexpr const char* kHoldsNul = "holds a NUL byte, which no molecule's text holds";

using RecordBatch = std::vector<ChemRecord>;
using ConvertedBatch = std::vector<ConvertedRecord>;
using NextRecord = std::function<bool(ChemRecord&)>;

// `title` gets the range of the file's title line, if it has one.
NextRecord smiles_file_records(FileLines& lines, const ChemistrySettings& settings, ByteRange& title) {
    // The function returned holds references to all three arguments, which must outlive it. The
    // record count lives inside it and goes on from call to call.
    return [&lines, &settings, &title, records = uint64_t{0}](ChemRecord& record) mutable {
        std::string_view line;
        while (lines.next(line)) {
            SmilesLine split =
                split_smiles_line(line, lines.line_number(), settings.smiles_column, settings.name_column);
            if (split.kind == SmilesLine::Kind::title) title = lines.line_range();
            if (split.kind == SmilesLine::Kind::no_record || split.kind == SmilesLine::Kind::title) continue;
            record.number = ++records;
            record.line = lines.line_number();
            record.range = lines.line_range();
            record.text.assign(split.smiles);
            record.name.assign(split.name);
            record.unusable.clear();
            if (split.kind == SmilesLine::Kind::missing_column)
                record.unusable = "has no column " + std::to_string(settings.smiles_column) + " to hold its SMILES";
            else if (line.find('\0') != std::string_view::npos)
                record.unusable = kHoldsNul;
            // An unusable record is handed on too, with its number and the reason, so that later
            // records keep their numbers.
            return true;
        }
        return false;
    };
}

// The reader must outlive the function returned.
NextRecord sd_file_records(SdRecordReader& reader) {
    return [&reader, records = uint64_t{0}, sd = SdRecord()](ChemRecord& record) mutable {
        if (!reader.next(sd)) return false;
        record.number = ++records;
        record.line = sd.first_line;
        record.range = sd.range;
        record.text = std::move(sd.text);
        // The text was moved out of `sd` just above, so the search has to look at the record's
        // copy.
        record.unusable = record.text.find('\0') == std::string::npos ? "" : kHoldsNul;
        return true;
    };
}

// An argument has no line or range, so those keep their defaults, and its SMILES serves as its
// name. The numbers start at 1, and take() subtracts 1 to find the argument again.
NextRecord argument_records(const std::vector<std::string>& smiles) {
    return [&smiles, next = std::size_t{0}](ChemRecord& record) mutable {
        if (next == smiles.size()) return false;
        record.number = next + 1;
        record.text = smiles[next++];
        record.name = record.text;
        return true;
    };
}

// The job once its input is open: reads, converts and writes.
class Conversion {
public:
    // Keeps references only: the job and the reporter must outlive this object.
    Conversion(const ChemJob& job, const Reporter& report) : job_(job), report_(report) {}

    // Converts every record `next` gives into `out`, and the range of each
    // graph written into `ranges` when given; false when the job failed
    // (said already) before its end.
    bool run(const NextRecord& next, OutputBuffer& out, RecordRangesWriter* ranges) {
        GraphWriter writer(job_.to, out);
        const bool from_smiles = job_.from == GraphFormat::smiles || !job_.smiles.empty();
        convert_in_order<RecordBatch, ConvertedBatch>(
            job_.threads, 2 * std::size_t{job_.threads},
            [&](RecordBatch& batch) {
                std::size_t bytes = 0;
                // `next` is asked last, after both limits: asked first, it would take a record
                // that a full batch then drops.
                for (ChemRecord record; batch.size() < kBatchRecords && bytes < kBatchBytes && next(record);) {
                    bytes += record.text.size();
                    batch.push_back(std::move(record));
                    // Starts from a fresh record, since the old one was moved from and not every
                    // source sets all the fields.
                    record = ChemRecord();
                }
                // An empty batch tells that the input has ended.
                return !batch.empty();
            },
            [&](const RecordBatch& batch, ConvertedBatch& converted) {
                // This step touches only its own batch and reads the settings. It must stay so for
                // batches to be converted on several threads; the writer and the counters belong
                // to the next step.
                converted.reserve(batch.size());
                for (const ChemRecord& record : batch) {
                    converted.push_back(from_smiles ? convert_smiles_record(record, job_.settings)
                                                    : convert_sd_record(record, job_.settings));
                    converted.back().range = record.range;
                }
            },
            [&](ConvertedBatch& converted) {
                for (const ConvertedRecord& record : converted)
                    if (!take(record, writer, ranges)) {
                        // Remembered so that the code after the loop can tell a refused record
                        // from the end of the input.
                        stopped_ = true;
                        return false;
                    }
                return true;
            });
        writer.finish();
        graphs_ = writer.graphs();
        if (!stopped_) lines_.end();
        return !stopped_;
    }

    uint64_t graphs() const { return graphs_; }
    uint64_t skipped() const { return skipped_; }
    uint64_t without_valence_check() const { return without_valence_check_; }

private:
    // Writes or says one record, and the range of a graph written into
    // `ranges` when given; false when the job must stop, said.
    bool take(const ConvertedRecord& record, GraphWriter& writer, RecordRangesWriter* ranges) {
        // --strict refuses a record that only reads without its valence check.
        const bool kept =
            record.converted && !(record.without_valence_check && job_.bad_records == BadRecordRule::fail);
        if (kept) {
            // The range is noted only when the writer accepts the graph, so that the ranges match
            // the graphs written.
            if (writer.write(record.graph) && ranges) ranges->graph(record.range);
            without_valence_check_ += record.without_valence_check ? 1 : 0;
            lines_.graph();
            return true;
        }
        ++skipped_;
        // Arguments have no file position to report, so the message quotes the SMILES itself and
        // bypasses `lines_`. Problem record 2 is smiles[1].
        if (!job_.smiles.empty()) {
            report_.problem("--smiles '" + job_.smiles[record.problem.record - 1] + "'",
                            record.problem.what + consequence(job_.bad_records));
            return job_.bad_records == BadRecordRule::skip;
        }
        return lines_.bad(describe(record.problem));
    }

    const ChemJob& job_;
    const Reporter& report_;
    // The callback holds `this` and uses the two references above, so the object must not be
    // copied or moved.
    BadRecordLines lines_{job_.from, job_.bad_records,
                          [this](const std::string& line) { report_.problem(job_.input, line); }};
    uint64_t graphs_ = 0;
    uint64_t skipped_ = 0;
    uint64_t without_valence_check_ = 0;
    bool stopped_ = false;
};

// The graphs go to the output file, through a temporary file renamed onto
// it at the end, or to standard output. The graphs are the point: a reader
// that went away fails the job.
ReplaceOptions output_options() {
    ReplaceOptions options;
    options.regular_target_only = true;
    return options;
}

// The job itself; `graphs` is how many it wrote.
int run_job(const ChemJob& job, uint64_t& graphs) {
    const Clock::time_point started = Clock::now();
    Reporter report;
    capture_rdkit_logs();

    ByteInput input;
    // With SMILES given as arguments the input stays unopened, and the readers built on it below
    // are not asked for records.
    if (job.smiles.empty() && !input.open(job.input)) {
        report.problem(job.input, input.problem().text());
        return ExitStatus::kFailed;
    }
    OutputDestination destination(job.output, output_options(), ReaderGone::failure);
    std::optional<OutputDestination> ranges_file;
    if (!job.ranges.empty()) ranges_file.emplace(job.ranges, output_options(), ReaderGone::failure);
    // Opening both outputs here lets an unusable path fail the job before any record is converted.
    for (OutputDestination* opened : {&destination, ranges_file ? &*ranges_file : nullptr})
        if (opened && !opened->open()) {
            report.problem(opened->shown(), opened->problem());
            return ExitStatus::kFailed;
        }

    FileLines lines(input);
    // Reads through `lines`, and `next` refers to one or the other, so both must outlive the run.
    SdRecordReader sd_reader(lines);
    ByteRange title;
    // Arguments win over `from`, as they do in Conversion::run.
    NextRecord next = !job.smiles.empty()               ? argument_records(job.smiles)
                      : job.from == GraphFormat::smiles ? smiles_file_records(lines, job.settings, title)
                                                        : sd_file_records(sd_reader);
    Conversion conversion(job, report);
    bool written = false, ranges_written = false;
    {
        // The buffers live in this block only, so that they are gone before the destinations are
        // finished.
        OutputBuffer out(destination.target());
        std::optional<OutputBuffer> ranges_out;
        std::optional<RecordRangesWriter> ranges;
        if (ranges_file) ranges.emplace(ranges_out.emplace(ranges_file->target()));
        // Leaving here skips both finish() calls, so neither output is put in place.
        if (!conversion.run(next, out, ranges ? &*ranges : nullptr)) return ExitStatus::kFailed;
        // `next` returns false at the end of the input and on a read failure alike; only this
        // check tells them apart.
        const Problem& stop = sd_reader.problem() ? sd_reader.problem() : lines.problem();
        if (stop) {
            report.problem(job.input, stop.text() + "; nothing was written");
            return ExitStatus::kFailed;
        }
        if (ranges) {
            // The title's range is set while the records are read, so the header has to wait until
            // the run is over.
            ranges->header(title);
            ranges->finish();
            ranges_written = ranges_out->flush();
        }
        written = out.flush();
    }
    // Finished before the graphs: if it fails, the graph output is not finished either.
    if (ranges_file && !ranges_file->finish(ranges_written)) {
        report.problem(ranges_file->shown(), ranges_file->problem());
        return ExitStatus::kFailed;
    }
    if (!destination.finish(written)) {
        report.problem(destination.shown(), destination.problem());
        return ExitStatus::kFailed;
    }
    if (!job.quiet) {
        report.note(conversion_summary(conversion.graphs(), conversion.skipped(), conversion.without_valence_check(),
                                       seconds_between(started, Clock::now())));
    }
    // Set on success only, so a failed job reports 0 graphs.
    graphs = conversion.graphs();
    return ExitStatus::kDone;
}

}  // namespace

int run_chem_job(const ChemJob& job) {
    uint64_t graphs = 0;
    int status = ExitStatus::kFailed;
    run_on_large_stack([&] {
        // Caught inside the function handed over, so the exception does not leave through
        // run_on_large_stack. `status` then still says failed.
        try {
            status = run_job(job, graphs);
        } catch (const std::bad_alloc&) {
            Reporter().problem(job.smiles.empty() ? job.input : "--smiles", "out of memory; nothing was written");
        }
    });
    // Written for failed jobs too; a negative descriptor means that no report is wanted.
    if (job.report_fd >= 0) write_helper_report(job.report_fd, {status == ExitStatus::kDone, graphs});
    return status;
}

}  // namespace omvik
