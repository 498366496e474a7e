#pragma once
// The fixed-width little-endian fields of omvik's files beside an index: a
// file's stamp as written there, and a reader that takes fields off the
// front of mapped bytes without reading past them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/indexing/index_format.h"
#include "engine/io/file_stamp.h"

namespace omvik {

// A stamp as size (8), seconds (8) and nanoseconds (4) of modification.
inline void append_stamp(std::string& out, const FileStamp& stamp) {
    index_format::append_le(out, stamp.size, 8);
    index_format::append_le(out, static_cast<uint64_t>(stamp.seconds), 8);
    index_format::append_le(out, stamp.nanoseconds, 4);
}

// Reads fields off the front of the bytes, failing once they run short.
class StampedFields {
public:
    StampedFields(const unsigned char* data, std::size_t size) : at_(data), left_(size) {}
    std::size_t left() const { return left_; }
    const unsigned char* at() const { return at_; }
    bool take(std::size_t width, uint64_t& value) {
        if (left_ < width) return false;
        value = index_format::decode_le(at_, width);
        at_ += width;
        left_ -= width;
        return true;
    }
    bool take_stamp(FileStamp& stamp) {
        uint64_t seconds = 0, nanoseconds = 0;
        if (!take(8, stamp.size) || !take(8, seconds) || !take(4, nanoseconds)) return false;
        stamp.seconds = static_cast<int64_t>(seconds);
        stamp.nanoseconds = static_cast<uint32_t>(nanoseconds);
        return true;
    }
    // A text written as its length (4) and its bytes.
    bool take_text(std::string& text) {
        uint64_t length = 0;
        if (!take(4, length) || length > left_) return false;
        text.assign(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(length));
        at_ += length;
        left_ -= static_cast<std::size_t>(length);
        return true;
    }

private:
    const unsigned char* at_;
    std::size_t left_;
};

}  // namespace omvik
