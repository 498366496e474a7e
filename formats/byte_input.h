#pragma once
// A file's bytes, read in blocks: through zlib when the name ends in ".gz"
// (several gzip members one after another read as one stream), as they are
// otherwise. The name is examined before it is opened, so that a FIFO, a
// folder or a device is refused, never waited on.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/problem.h"

namespace omvik {

class ByteInput {
public:
    ByteInput() = default;
    ~ByteInput();
    ByteInput(const ByteInput&) = delete;
    ByteInput& operator=(const ByteInput&) = delete;

    // Opens `path`; false with problem() set: the system's reason, "not a
    // regular file", or, for a ".gz" name, "not in gzip format".
    bool open(const std::string& path);

    // Reads up to `size` bytes into `data` and returns how many; 0 at the
    // end of the data and after a failure, which problem() then says (a
    // gzip stream cut short: "unexpected end of file").
    std::size_t read(char* data, std::size_t size);

    // Moves `size` bytes on without handing them out: a plain file is
    // sought (past its end, later reads give nothing), a gzipped one read.
    // False after a failure, which problem() says.
    bool skip(uint64_t size);

    bool failed() const { return static_cast<bool>(problem_); }
    const Problem& problem() const { return problem_; }

private:
    std::size_t fail(std::string reason, std::string detail);

    int fd_ = -1;
    gzFile gz_ = nullptr;
    Problem problem_;
};

}  // namespace omvik
