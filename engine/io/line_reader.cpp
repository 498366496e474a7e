/*
 * Cuts a byte range into lines, using refill to load one block at a time. A line that lies within
 * one block is a view into block_; one that crosses blocks is gathered in carry_.
 */
#include "engine/io/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "engine/io/fd_io.h"

namespace omvik {

LineReader::LineReader(int fd, uint64_t begin, uint64_t end, std::size_t block)
    : fd_(fd), next_read_(begin), end_(end), block_(block) {}

bool LineReader::refill() {
    pos_ = size_ = 0;
    if (next_read_ >= end_) return false;
    const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(end_ - next_read_, block_.size()));
    if (pread_all(fd_, block_.data(), want, next_read_, "cannot read it")) {
        failed_ = true;  // an error, or the file is shorter than it was
        return false;
    }
    size_ = want;
    next_read_ += size_;
    return true;
}

bool LineReader::next(std::string_view& line) {
    carry_.clear();
    for (;;) {
        // When the range ends in '\n', carry_ is empty here, so no extra empty line follows. After
        // a read error the gathered part is dropped.
        if (pos_ == size_ && !refill()) {
            if (failed_ || carry_.empty()) return false;
            ended_line_ = false;
            line = carry_;
            return true;
        }
        const char* start = block_.data() + pos_;
        const void* newline = std::memchr(start, '\n', size_ - pos_);
        if (newline) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
            pos_ += length + 1;
            ended_line_ = true;
            if (carry_.empty()) {
                line = std::string_view(start, length);
            } else {
                carry_.append(start, length);
                line = carry_;
            }
            return true;
        }
        // With blocks of 4 bytes, "abcdef\n" leaves "abcd" here; the next round adds "ef" and
        // hands out carry_.
        carry_.append(start, size_ - pos_);
        pos_ = size_;
    }
}

}  // namespace omvik
