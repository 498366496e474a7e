/*
 * Sends every message through note, to the sink if there is one and otherwise to standard error. A
 * sink gets the text without a newline, and the progress line is then left alone.
 */
#include "omvik/output/reporter.h"

#include <unistd.h>

#include "engine/io/fd_io.h"
#include "omvik/output/progress_line.h"

namespace omvik {

namespace {

void write_line(const std::string& line) {
    // Joined first so that text and newline go out in one call.
    const std::string bytes = line + "\n";
    // A failure has nowhere else to be said.
    write_all(STDERR_FILENO, bytes.data(), bytes.size(), "cannot say it");
}

}  // namespace

void Reporter::problem(const std::string& file, const std::string& what) const { problem(file + ": " + what); }

void Reporter::problem(const std::string& what) const { note("omvik: " + what); }

void Reporter::note(const std::string& text) const {
    if (sink_) {
        sink_(text);
        return;
    }
    if (progress_) progress_->clear();
    write_line(text);
}

}  // namespace omvik
