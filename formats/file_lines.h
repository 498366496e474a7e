#pragma once
// The lines of a file, one after another, without their '\n' (a '\r'
// before it stays: readers that care trim it). A last line without '\n' is a
// line; an empty file has none. Lines are read out of large blocks and copied
// only when one spans two blocks. A line longer than 64 MiB (no SMILES, gspan
// or SD line is; a damaged or hostile file, or gzip expanding to gigabytes,
// can be) stops the reading as a failure, so that memory stays bounded.

#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/byte_input.h"
#include "formats/byte_range.h"

namespace omvik {

class FileLines {
public:
    explicit FileLines(ByteInput& input) : input_(input), block_(kBlockSize) {}

    static constexpr std::size_t kMaxLine = std::size_t{64} << 20;

    // The next line; false at the end of the data or after a failure, which
    // problem() says. The view holds until the next call.
    bool next(std::string_view& line);

    // The 1-based number of the line `next` gave last.
    uint64_t line_number() const { return line_number_; }
    // Where that line lies in the data, its '\n' included.
    ByteRange line_range() const { return line_range_; }
    // The bytes handed out so far: where the next line begins.
    uint64_t offset() const { return line_range_.end; }
    // Whether reading stopped at a failure: of the input, or a line too long.
    bool failed() const { return static_cast<bool>(problem()); }
    const Problem& problem() const { return too_long_ ? too_long_ : input_.problem(); }

private:
    static constexpr std::size_t kBlockSize = 1 << 16;

    // Keeps the unread bytes and reads more after them; false when nothing
    // more came.
    bool refill();

    ByteInput& input_;
    std::vector<char> block_;
    std::size_t begin_ = 0;  // first unread byte
    std::size_t end_ = 0;    // end of the bytes read
    bool at_end_ = false;
    uint64_t line_number_ = 0;
    uint64_t block_offset_ = 0;  // of block_'s first byte in the data
    ByteRange line_range_;
    Problem too_long_;
};

}  // namespace omvik
