#pragma once
// Records handed from the engine's thread to the Python thread that reads
// them as they come. The engine waits while more than kHeld bytes are
// unread, so that an answer read slowly holds little memory; once the
// reader has gone, every write fails, which ends the answer.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

#include "engine/io/output_buffer.h"

namespace omvik::python {

class RecordChannel final : public ByteTarget {
public:
    static constexpr std::size_t kHeld = 1 << 20;

    bool write_bytes(const char* data, std::size_t size) override;
    // The writer is done: the reader takes what is left, then sees the end.
    void finish();
    // The reader is gone: writes fail from now on.
    void close();

    enum class Taken { lines, end, nothing };
    // Moves the whole lines not yet read into `lines`, waiting at most
    // `wait` for some: `end` once the writer is done and all is read,
    // `nothing` when the wait ran out.
    Taken take_within(std::chrono::milliseconds wait, std::string& lines);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string unread_;
    bool finished_ = false;
    bool closed_ = false;
};

}  // namespace omvik::python
