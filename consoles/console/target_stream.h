#pragma once
// A std::ostream whose bytes go to a ByteTarget through a 64 KiB buffer, for
// writers that take a stream. A failed write of the target fails the stream,
// so a writer can stop at once.

#include <ostream>
#include <streambuf>
#include <vector>

#include "engine/io/output_buffer.h"

namespace omvik {

class TargetStreambuf final : public std::streambuf {
public:
    explicit TargetStreambuf(ByteTarget& target) : target_(target), buffer_(kSize) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }
    TargetStreambuf(const TargetStreambuf&) = delete;
    TargetStreambuf& operator=(const TargetStreambuf&) = delete;

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    static constexpr std::size_t kSize = 1 << 16;

    bool drain() {
        std::size_t used = static_cast<std::size_t>(pptr() - pbase());
        bool written = used == 0 || target_.write_bytes(pbase(), used);
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return written;
    }

    ByteTarget& target_;
    std::vector<char> buffer_;
};

class TargetStream final : public std::ostream {
public:
    explicit TargetStream(ByteTarget& target) : std::ostream(nullptr), buffer_(target) { rdbuf(&buffer_); }

private:
    TargetStreambuf buffer_;
};

}  // namespace omvik
