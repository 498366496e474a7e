#pragma once
// The lines of a stretch of a file, read forward in large blocks. Each line
// is handed out without its '\n' as a view valid until the next call; a
// line longer than a block is gathered whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace omvik {

class LineReader {
public:
    // Reads the bytes of `fd` from `begin` up to `end` with pread(2); the
    // descriptor stays the caller's and must outlive the reader.
    LineReader(int fd, uint64_t begin, uint64_t end, std::size_t block = kDefaultBlock);

    // The next line. False at `end` or on a read error (see failed()). A
    // last line that reaches `end` without a '\n' is handed out, with
    // ended_line() false.
    bool next(std::string_view& line);
    bool ended_line() const { return ended_line_; }
    bool failed() const { return failed_; }

    static constexpr std::size_t kDefaultBlock = 1 << 16;

private:
    bool refill();

    int fd_;
    uint64_t next_read_;
    uint64_t end_;
    std::vector<char> block_;
    std::size_t pos_ = 0, size_ = 0;
    std::string carry_;
    bool ended_line_ = true;
    bool failed_ = false;
};

}  // namespace omvik
