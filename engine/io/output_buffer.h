#pragma once
// Buffered binary output: fields are gathered in a 64 KiB buffer and handed
// to a target in large blocks. Integers are written little-endian.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "engine/io/little_endian.h"

namespace omvik {

// Where a full buffer goes. Returns false when the bytes could not be written.
class ByteTarget {
public:
    virtual bool write_bytes(const char* data, std::size_t size) = 0;

protected:
    ~ByteTarget() = default;
};

// Keeps the bytes in memory, for output put together before it is written.
class StringTarget final : public ByteTarget {
public:
    std::string bytes;
    bool write_bytes(const char* data, std::size_t size) override {
        bytes.append(data, size);
        return true;
    }
};

// Writes into an output stream with unformatted writes.
class StreamTarget final : public ByteTarget {
public:
    explicit StreamTarget(std::ostream& out) : out_(out) {}
    bool write_bytes(const char* data, std::size_t size) override {
        out_.write(data, static_cast<std::streamsize>(size));
        return static_cast<bool>(out_);
    }

private:
    std::ostream& out_;
};

class OutputBuffer {
public:
    // `capacity`: bytes gathered before they are handed on.
    explicit OutputBuffer(ByteTarget& target, std::size_t capacity = kDefaultSize)
        : target_(target), buffer_(new char[capacity]), size_(capacity) {}
    ~OutputBuffer() { flush(); }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    void put(const void* data, std::size_t size) {
        if (size > size_ - used_) {
            flush();
            if (size > size_) {
                ok_ = target_.write_bytes(static_cast<const char*>(data), size) && ok_;
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, data, size);
        used_ += size;
    }
    void put_byte(char byte) { put(&byte, 1); }
    void put_u32(uint32_t value) { put_le(value, 4); }
    void put_u64(uint64_t value) { put_le(value, 8); }

    // False once any write of the target failed.
    bool ok() const { return ok_; }

    // Hands the buffered bytes to the target; false once any write failed.
    bool flush() {
        if (used_ > 0) {
            ok_ = target_.write_bytes(buffer_.get(), used_) && ok_;
            used_ = 0;
        }
        return ok_;
    }

private:
    static constexpr std::size_t kDefaultSize = 1 << 16;

    void put_le(uint64_t value, std::size_t width) {
        unsigned char bytes[8];
        encode_le(bytes, value, width);
        put(bytes, width);
    }

    ByteTarget& target_;
    // Not zeroed: a query of a few records touches a page or two of it.
    std::unique_ptr<char[]> buffer_;
    std::size_t size_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

}  // namespace omvik
