/*
 * Cuts the input into lines with one block that slides over the data. next() looks for '\n' among
 * the unread bytes, begin_ to end_, and calls refill() when none is there. refill() moves those
 * bytes to the front of block_ and reads more behind them, moving block_offset_ on by as much, so
 * that block_offset_ + begin_ stays the place in the data.
 */
#include "formats/file_lines.h"

#include <cstring>

namespace omvik {

bool FileLines::refill() {
    if (at_end_) return false;
    const std::size_t kept = end_ - begin_;
    if (begin_ > 0) std::memmove(block_.data(), block_.data() + begin_, kept);
    block_offset_ += begin_;
    begin_ = 0;
    end_ = kept;
    // A line longer than the block grows it, up to the longest line.
    if (end_ == block_.size()) {
        if (block_.size() >= kMaxLine) {
            too_long_ = {"line " + std::to_string(line_number_ + 1) + " is longer than " +
                             std::to_string(kMaxLine >> 20) + " MiB: not a file of graphs",
                         {}};
            at_end_ = true;
            return false;
        }
        block_.resize(block_.size() * 2);
    }
    std::size_t got = input_.read(block_.data() + end_, block_.size() - end_);
    if (got == 0) {
        at_end_ = true;
        return false;
    }
    end_ += got;
    return true;
}

bool FileLines::next(std::string_view& line) {
    std::size_t searched = begin_;
    for (;;) {
        const void* found = std::memchr(block_.data() + searched, '\n', end_ - searched);
        if (found) {
            const auto newline = static_cast<std::size_t>(static_cast<const char*>(found) - block_.data());
            line = std::string_view(block_.data() + begin_, newline - begin_);
            begin_ = newline + 1;
            ++line_number_;
            line_range_ = {block_offset_ + (begin_ - line.size() - 1), block_offset_ + begin_};
            return true;
        }
        const std::size_t seen = end_ - begin_;
        if (!refill()) break;
        // The unread bytes may have moved, so the search resumes relative to the new begin_, after
        // those already known to hold no '\n'.
        searched = begin_ + seen;
    }
    // Bytes left without '\n' are a last line only when the input ended without a failure; after
    // one they may be cut anywhere.
    if (begin_ == end_ || failed()) return false;
    line = std::string_view(block_.data() + begin_, end_ - begin_);
    line_range_ = {block_offset_ + begin_, block_offset_ + end_};
    begin_ = end_;
    ++line_number_;
    return true;
}

}  // namespace omvik
