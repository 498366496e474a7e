/*
 * Feeds next() whenever its scan of the block at hand runs out. Whitespace is passed over and
 * blocks are pulled in until a token is complete; one that touches a block's end is copied into
 * carry_, because refill() overwrites the same storage. Held bytes act as a single block with no
 * successor.
 */
#include "engine/reader/token_scanner.h"

#include "engine/reader/c_number.h"

namespace omvik {

namespace {
constexpr std::size_t kBlockSize = 1 << 16;
}

TokenScanner::TokenScanner(std::istream& in) : in_(in) {}

void TokenScanner::scan_held(std::string_view bytes) {
    held_ = true;
    block_ = bytes.data();
    block_size_ = bytes.size();
    pos_ = block_;
    end_ = block_ + block_size_;
    carry_.clear();
    at_end_ = false;
    block_start_ = 0;
    next_block_start_ = block_size_;
    carry_offset_ = 0;
}

bool TokenScanner::refill() {
    if (!held_ && !storage_) {
        // Not zeroed: only what a read fills is ever looked at.
        storage_.reset(new char[kBlockSize]);
        block_ = storage_.get();
        block_size_ = kBlockSize;
    }
    std::streambuf* buf = held_ ? nullptr : in_.rdbuf();
    std::streamsize got = buf ? buf->sgetn(storage_.get(), static_cast<std::streamsize>(kBlockSize)) : 0;
    if (got <= 0) {
        pos_ = end_ = nullptr;
        // With both pointers null, next() finds no bytes and comes back here, where at_end_
        // answers.
        block_start_ = next_block_start_;
        return false;
    }
    block_start_ = next_block_start_;
    next_block_start_ += static_cast<uint64_t>(got);
    pos_ = block_;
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
    // next() leaves pos_ untouched when it gives up, so the token is scanned again from its first
    // byte.
    const char* start = pos_;
    while (pos_ != end_ && !is_c_space(*pos_)) ++pos_;
    if (pos_ != end_) {
        token = std::string_view(start, static_cast<std::size_t>(pos_ - start));
        return true;
    }
    // The token reaches the end of the block: gather it across blocks.
    carry_offset_ = block_start_ + static_cast<uint64_t>(start - block_);
    // If "lab" fills offsets 65533 to 65535 and "el" opens the next block, carry_ becomes "label"
    // with carry_offset_ 65533.
    carry_.assign(start, pos_);
    for (;;) {
        if (!refill()) {
            at_end_ = true;
            break;
        }
        start = pos_;
        while (pos_ != end_ && !is_c_space(*pos_)) ++pos_;
        carry_.append(start, pos_);
        // A block that opens with whitespace adds nothing and ends the token.
        if (pos_ != end_) break;
    }
    token = carry_;
    return true;
}

}  // namespace omvik
