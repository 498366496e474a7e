#include "engine/reader/token_scanner.h"

#include "engine/reader/c_number.h"

namespace omvik {

namespace {
constexpr std::size_t kBlockSize = 1 << 16;
}

TokenScanner::TokenScanner(std::istream& in) : in_(in), block_(kBlockSize) {}

bool TokenScanner::refill() {
    std::streambuf* buf = in_.rdbuf();
    std::streamsize got = buf ? buf->sgetn(block_.data(), static_cast<std::streamsize>(block_.size())) : 0;
    if (got <= 0) {
        pos_ = end_ = nullptr;
        block_start_ = next_block_start_;
        return false;
    }
    block_start_ = next_block_start_;
    next_block_start_ += static_cast<uint64_t>(got);
    pos_ = block_.data();
    end_ = pos_ + got;
    return true;
}

bool TokenScanner::next_across_blocks(std::string_view& token) {
    if (at_end_) return false;
    for (;;) {
        while (pos_ != end_ && is_c_space(*pos_)) ++pos_;
        if (pos_ != end_) break;
        if (!refill()) {
            at_end_ = true;
            return false;
        }
    }
    const char* start = pos_;
    while (pos_ != end_ && !is_c_space(*pos_)) ++pos_;
    if (pos_ != end_) {
        token = std::string_view(start, static_cast<std::size_t>(pos_ - start));
        return true;
    }
    // The token reaches the end of the block: gather it across blocks.
    carry_offset_ = block_start_ + static_cast<uint64_t>(start - block_.data());
    carry_.assign(start, pos_);
    for (;;) {
        if (!refill()) {
            at_end_ = true;
            break;
        }
        start = pos_;
        while (pos_ != end_ && !is_c_space(*pos_)) ++pos_;
        carry_.append(start, pos_);
        if (pos_ != end_) break;
    }
    token = carry_;
    return true;
}

}  // namespace omvik
