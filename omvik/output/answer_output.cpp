/*
 * Carries an answer's records and statistics through buffers into their destinations. open() makes
 * the destinations first and the buffers over them, so records() may be used only after it
 * returned true. finish() flushes the records, then settles the status, the output and the
 * statistics in that order.
 */
#include "omvik/output/answer_output.h"

#include "omvik/output/exit_status.h"

namespace omvik {

namespace {

ReplaceOptions output_file_options() {
    ReplaceOptions options;
    options.durable = false;
    options.regular_target_only = true;
    return options;
}

}  // namespace

AnswerOutput::AnswerOutput(std::string output, std::string stats)
    : output_(output, output_file_options(), ReaderGone::done), stats_path_(std::move(stats)) {}

AnswerOutput::~AnswerOutput() {
    // The buffers go first: they flush into their files, which are then
    // dropped unless committed.
    records_.reset();
    stats_.reset();
}

bool AnswerOutput::open(const Reporter& report) {
    if (!output_.open()) {
        report.problem(output_.shown(), output_.problem());
        return false;
    }
    if (!stats_path_.empty()) {
        stats_file_ = std::make_unique<ReplacingFile>(stats_path_, output_file_options());
        if (!stats_file_->open()) {
            report.problem(stats_path_, stats_file_->problem().text());
            return false;
        }
        stats_ = std::make_unique<OutputBuffer>(*stats_file_);
    }
    records_ = std::make_unique<OutputBuffer>(output_.target());
    return true;
}

int AnswerOutput::finish(int status, bool found, const Reporter& report) {
    // Flushed whatever the status, so records buffered before a failure still reach standard
    // output, and so that reader_left() and ok() take the last bytes into account.
    records_->flush();
    // A reader that went away wanted no more records.
    if (output_.reader_left()) return found ? ExitStatus::kFound : ExitStatus::kNotFound;
    // Returning before either file is committed is what leaves the old ones in place.
    if (status == ExitStatus::kFailed) return status;
    if (!output_.finish(records_->ok())) {
        report.problem(output_.shown(), output_.problem());
        return ExitStatus::kFailed;
    }
    if (stats_) {
        const bool written = stats_->flush();
        // The buffer goes before the commit, so that nothing more can be written through it once
        // the file is in place.
        stats_.reset();
        if (!written || !stats_file_->commit()) {
            report.problem(stats_path_, stats_file_->problem() ? stats_file_->problem().text() : "cannot write it");
            return ExitStatus::kFailed;
        }
    }
    return status;
}

}  // namespace omvik
