#pragma once
// Where a command writes: standard output, or a file replaced whole once
// everything is written (a failed command leaves it as it was); and what a
// reader of standard output that went away (EPIPE) means to the command.

#include <memory>
#include <string>

#include "engine/io/fd_target.h"
#include "engine/io/replacing_file.h"

namespace omvik {

enum class ReaderGone {
    done,     // it wanted no more (`head`): the command did its work
    failure,  // the output was the point: the command failed
};

class OutputDestination {
public:
    // `path` "-" or empty: standard output.
    OutputDestination(const std::string& path, const ReplaceOptions& options, ReaderGone rule);

    // Creates a file's temporary file; false with problem() set.
    bool open();
    ByteTarget& target();

    // Whether the reader of standard output went away and the command's
    // rule makes that its end: nothing to say, nothing to commit.
    bool reader_left() const;
    // After the last write: true when the reader left, or when everything
    // was `written` and a file was put in place; false with problem() set.
    bool finish(bool written);

    // The file's name, or "standard output", for a problem line.
    std::string shown() const;
    std::string problem() const;

private:
    std::string path_;
    ReaderGone rule_;
    std::unique_ptr<ReplacingFile> file_;
    FdTarget standard_output_;
};

}  // namespace omvik
