#pragma once
// An input stream over a file descriptor that several threads read at once:
// it reads by positioned reads (pread) from a position of its own, so the
// streams over one descriptor never move each other, and every one of them
// reads the very file that descriptor was opened on, whatever has since
// been renamed over its name. The descriptor stays the caller's. A read that
// fails ends the data there and marks the stream bad, as a file stream's
// failed read does.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>

namespace omvik {

class PositionedStreamBuf final : public std::streambuf {
public:
    // `stream`, the stream over this buffer, is marked bad when a read fails.
    PositionedStreamBuf(int fd, std::istream& stream) : fd_(fd), stream_(stream) {}

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* into, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir from, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    // Reads up to `count` bytes at `next_` into `into`; 0 at the end or on failure.
    std::streamsize read_at(char* into, std::streamsize count);

    int fd_;
    std::istream& stream_;
    uint64_t next_ = 0;  // the file offset just past the bytes taken so far
    char block_[1 << 12];
};

class PositionedStream final : public std::istream {
public:
    explicit PositionedStream(int fd) : std::istream(nullptr), buffer_(fd, *this) { rdbuf(&buffer_); }

private:
    PositionedStreamBuf buffer_;
};

}  // namespace omvik
