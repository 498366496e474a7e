#pragma once
// The bytes of an OutputBuffer written to a file descriptor, such as
// standard output.

#include <cstddef>
#include <string>

#include "engine/io/output_buffer.h"

namespace omvik {

// Writes with write(2), retrying interrupted and partial writes; on a
// non-blocking descriptor it waits with poll(2) until the descriptor takes
// more. The first failure is kept, and every later write returns false
// without writing, so the output never has a hole in its middle. The
// descriptor is not closed here.
//
// EPIPE, the reader having gone away, is told apart from other errors: a
// program whose output was cut short by `head` should end quietly. With
// SIGPIPE at its default the process ends before that is seen; the program
// ignores SIGPIPE first.
class FdTarget final : public ByteTarget {
public:
    explicit FdTarget(int fd) : fd_(fd) {}

    bool write_bytes(const char* data, std::size_t size) override;

    bool failed() const { return failed_; }
    // True when the failure was EPIPE.
    bool reader_gone() const { return reader_gone_; }
    // The failure for a message, e.g. "cannot write it (No space left on
    // device)"; set for every failure, EPIPE included. Empty while none.
    const std::string& error() const { return error_; }

private:
    bool fail(int error);

    int fd_;
    bool failed_ = false;
    bool reader_gone_ = false;
    std::string error_;
};

}  // namespace omvik
