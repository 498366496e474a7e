#pragma once
// Splits a stream's bytes into whitespace-separated tokens the way formatted
// string extraction does, reading the stream buffer in large blocks. A token
// is handed out as a view that stays valid until the next call.

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "engine/reader/c_number.h"

namespace omvik {

class TokenScanner {
public:
    explicit TokenScanner(std::istream& in);

    // From now on the data is `bytes`, held by the caller, and nothing more:
    // the stream is read no further and offsets count from their start.
    void scan_held(std::string_view bytes);

    // Takes the next token. False when only whitespace, or nothing, is left;
    // that also marks the end. A token that runs up to the very end of the
    // data marks the end too, but is still returned.
    bool next(std::string_view& token) {
        // Most tokens lie inside the block at hand.
        const char* at = pos_;
        while (at != end_ && is_c_space(*at)) ++at;
        const char* start = at;
        while (at != end_ && !is_c_space(*at)) ++at;
        if (at == end_ || at_end_) return next_across_blocks(token);
        token = std::string_view(start, static_cast<std::size_t>(at - start));
        pos_ = at;
        return true;
    }
    // True once the end of the data has been reached by a call of next().
    bool at_end() const { return at_end_; }
    // The byte offset in the data of `token`, the token next() returned
    // last. Found from where the view points, so reading costs nothing more.
    uint64_t offset_of(std::string_view token) const {
        const char* first = block_;
        if (token.data() >= first && token.data() < first + block_size_)
            return block_start_ + static_cast<uint64_t>(token.data() - first);
        return carry_offset_;
    }
    // Moves on to `offset`, a byte of the data not yet handed out, without
    // reading the tokens before it; false (nothing changed) when that byte is
    // not in the block at hand.
    bool skip_to(uint64_t offset) {
        if (at_end_ || !pos_) return false;
        const uint64_t here = block_start_ + static_cast<uint64_t>(pos_ - block_);
        const uint64_t block_end = block_start_ + static_cast<uint64_t>(end_ - block_);
        if (offset < here || offset >= block_end) return false;
        pos_ = block_ + (offset - block_start_);
        return true;
    }
    // How many bytes of the data have been read so far.
    uint64_t bytes_read() const { return next_block_start_; }

private:
    bool refill();
    // next() where the block may run out first.
    bool next_across_blocks(std::string_view& token);

    std::istream& in_;
    std::unique_ptr<char[]> storage_;  // the blocks read from the stream, made by the first read
    const char* block_ = nullptr;  // the block at hand: in storage_, or the held bytes
    std::size_t block_size_ = 0;
    bool held_ = false;  // the data is held bytes: nothing is read
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    std::string carry_;  // a token that straddles two blocks
    bool at_end_ = false;
    uint64_t block_start_ = 0;       // offset of block_'s first byte in the data
    uint64_t next_block_start_ = 0;  // bytes taken from the stream so far
    uint64_t carry_offset_ = 0;  // of the token gathered in carry_
};

}  // namespace omvik
