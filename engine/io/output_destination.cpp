/*
 * Sends a command's bytes to a replaced file or to standard output; a null file_ means standard
 * output, and the methods branch on that. With a file, open comes before writing and finish
 * commits it.
 */
#include "engine/io/output_destination.h"

#include <unistd.h>

namespace omvik {

OutputDestination::OutputDestination(const std::string& path, const ReplaceOptions& options, ReaderGone rule)
    : path_(path), rule_(rule), standard_output_(STDOUT_FILENO) {
    if (!path.empty() && path != "-") file_ = std::make_unique<ReplacingFile>(path, options);
}

bool OutputDestination::open() { return !file_ || file_->open(); }

ByteTarget& OutputDestination::target() { return file_ ? static_cast<ByteTarget&>(*file_) : standard_output_; }

bool OutputDestination::reader_left() const {
    return !file_ && rule_ == ReaderGone::done && standard_output_.reader_gone();
}

bool OutputDestination::finish(bool written) {
    // Commit runs only when everything was written; a reader that left under the `done` rule makes
    // even a false `written` a success.
    return reader_left() || (written && (!file_ || file_->commit()));
}

std::string OutputDestination::shown() const { return file_ ? path_ : "standard output"; }

std::string OutputDestination::problem() const {
    const std::string text = file_ ? file_->problem().text() : standard_output_.error();
    return text.empty() ? "cannot write it" : text;
}

}  // namespace omvik
