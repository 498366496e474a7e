#pragma once
// Where an answer's records go, as omvik query sends them: standard output,
// or with -o FILE a temporary file renamed over FILE once the answer is
// whole; and the --stats file the same way. A failed answer leaves the files
// it would have replaced as they were.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/io/output_buffer.h"
#include "engine/io/output_destination.h"
#include "engine/io/replacing_file.h"
#include "omvik/output/reporter.h"

namespace omvik {

class AnswerOutput {
public:
    // `output` and `stats` as given; empty: standard output, and no stats.
    AnswerOutput(std::string output, std::string stats);
    ~AnswerOutput();
    AnswerOutput(const AnswerOutput&) = delete;
    AnswerOutput& operator=(const AnswerOutput&) = delete;

    // Creates the temporary files; false after saying why one cannot be.
    bool open(const Reporter& report);

    OutputBuffer& records() { return *records_; }
    // Null without --stats.
    OutputBuffer* stats() { return stats_.get(); }

    // Ends the answer whose exit status so far is `status`: a failure
    // leaves the files as they were; otherwise each is put in place, and a
    // write that failed is said and fails the answer. When the reader of
    // standard output has gone away, the status is whether `found` is true.
    // Returns the exit status.
    int finish(int status, bool found, const Reporter& report);

private:
    OutputDestination output_;
    std::string stats_path_;
    std::unique_ptr<ReplacingFile> stats_file_;
    std::unique_ptr<OutputBuffer> records_;
    std::unique_ptr<OutputBuffer> stats_;
};

}  // namespace omvik
