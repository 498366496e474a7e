#include "engine/io/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace omvik {

LineReader::LineReader(int fd, uint64_t begin, uint64_t end, std::size_t block)
    : fd_(fd), next_read_(begin), end_(end), block_(block) {}

bool LineReader::refill() {
    pos_ = size_ = 0;
    while (next_read_ < end_) {
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(end_ - next_read_, block_.size()));
        ssize_t got = ::pread(fd_, block_.data(), want, static_cast<off_t>(next_read_));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            failed_ = true;  // an error, or the file is shorter than it was
            return false;
        }
        size_ = static_cast<std::size_t>(got);
        next_read_ += size_;
        return true;
    }
    return false;
}

bool LineReader::next(std::string_view& line) {
    carry_.clear();
    for (;;) {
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
        carry_.append(start, size_ - pos_);
        pos_ = size_;
    }
}

}  // namespace omvik
