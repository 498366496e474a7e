/*
 * Passes bytes from a writing thread to a reading one through a string guarded by a mutex; both
 * sides wait on one condition variable, so each change wakes all waiters.
 */
#include "python/src/record_channel.h"

namespace omvik::python {

bool RecordChannel::write_bytes(const char* data, std::size_t size) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Room is checked before the append and a write is taken whole, so the text may pass kHeld:
    // 1,048,575 bytes held still admit 4,000 more.
    changed_.wait(lock, [&] { return closed_ || unread_.size() < kHeld; });
    if (closed_) return false;
    unread_.append(data, size);
    changed_.notify_all();
    return true;
}

void RecordChannel::finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

void RecordChannel::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    unread_.clear();
    changed_.notify_all();
}

RecordChannel::Taken RecordChannel::take_within(std::chrono::milliseconds wait, std::string& lines) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Lines are handed over whole: the writer may still be writing the end
    // of one (npos + 1 is 0: no line).
    const auto whole = [&] { return finished_ ? unread_.size() : unread_.rfind('\n') + 1; };
    changed_.wait_for(lock, wait, [&] { return finished_ || whole() > 0; });
    // Once finished, a last line without a newline is handed over too.
    const std::size_t taken = whole();
    if (taken == 0) return finished_ ? Taken::end : Taken::nothing;
    lines.assign(unread_, 0, taken);
    unread_.erase(0, taken);
    changed_.notify_all();
    return Taken::lines;
}

}  // namespace omvik::python
