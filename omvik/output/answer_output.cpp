#include "omvik/output/answer_output.h"

#include <unistd.h>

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
    : output_(std::move(output)), stats_path_(std::move(stats)), standard_output_(STDOUT_FILENO) {}

AnswerOutput::~AnswerOutput() {
    // The buffers go first: they flush into their files, which are then
    // dropped unless committed.
    records_.reset();
    stats_.reset();
}

bool AnswerOutput::open(const Reporter& report) {
    ByteTarget* target = &standard_output_;
    if (!output_.empty()) {
        output_file_ = std::make_unique<ReplacingFile>(output_, output_file_options());
        if (!output_file_->open()) {
            report.problem(output_, output_file_->problem().text());
            return false;
        }
        target = output_file_.get();
    }
    if (!stats_path_.empty()) {
        stats_file_ = std::make_unique<ReplacingFile>(stats_path_, output_file_options());
        if (!stats_file_->open()) {
            report.problem(stats_path_, stats_file_->problem().text());
            return false;
        }
        stats_ = std::make_unique<OutputBuffer>(*stats_file_);
    }
    records_ = std::make_unique<OutputBuffer>(*target);
    return true;
}

int AnswerOutput::finish(int status, bool found, const Reporter& report) {
    records_->flush();
    if (!output_file_ && standard_output_.reader_gone()) return found ? ExitStatus::kFound : ExitStatus::kNotFound;
    if (status == ExitStatus::kFailed) return status;
    if (!records_->ok()) {
        const std::string what = output_file_ ? output_file_->problem().text() : standard_output_.error();
        report.problem(output_.empty() ? "standard output" : output_, what.empty() ? "cannot write it" : what);
        return ExitStatus::kFailed;
    }
    if (output_file_ && !output_file_->commit()) {
        report.problem(output_, output_file_->problem().text());
        return ExitStatus::kFailed;
    }
    if (stats_) {
        const bool written = stats_->flush();
        stats_.reset();
        if (!written || !stats_file_->commit()) {
            report.problem(stats_path_, stats_file_->problem() ? stats_file_->problem().text() : "cannot write it");
            return ExitStatus::kFailed;
        }
    }
    return status;
}

}  // namespace omvik
