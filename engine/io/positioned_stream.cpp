/*
 * Serves stream reads through pread at an offset the buffer keeps itself. Small reads go through
 * block_, while bulk reads empty the block and then bypass it. next_ stands past the bytes
 * fetched, including those still waiting in the block, and seeking relies on that to work out the
 * position.
 */
#include "engine/io/positioned_stream.h"

#include <algorithm>

#include "engine/io/fd_io.h"

namespace omvik {

std::streamsize PositionedStreamBuf::read_at(char* into, std::streamsize count) {
    const ssize_t got = pread_some(fd_, into, static_cast<std::size_t>(count), next_);
    if (got < 0) {
        stream_.setstate(std::ios_base::badbit);
        return 0;
    }
    next_ += static_cast<uint64_t>(got);
    return got;
}

PositionedStreamBuf::int_type PositionedStreamBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::streamsize got = read_at(block_, sizeof block_);
    if (got <= 0) return traits_type::eof();
    setg(block_, block_, block_ + got);
    return traits_type::to_int_type(*gptr());
}

std::streamsize PositionedStreamBuf::xsgetn(char* into, std::streamsize count) {
    // What the block holds first; the rest straight into the caller's bytes.
    std::streamsize taken = 0;
    if (gptr() < egptr()) {
        taken = std::min<std::streamsize>(count, egptr() - gptr());
        std::copy(gptr(), gptr() + taken, into);
        gbump(static_cast<int>(taken));
    }
    // pread may return fewer bytes than asked, so this goes on until the count is met or a read
    // gives 0.
    while (taken < count) {
        const std::streamsize got = read_at(into + taken, count - taken);
        if (got <= 0) break;
        taken += got;
    }
    return taken;
}

PositionedStreamBuf::pos_type PositionedStreamBuf::seekoff(off_type offset, std::ios_base::seekdir from,
                                                           std::ios_base::openmode which) {
    if (from == std::ios_base::end || !(which & std::ios_base::in)) return pos_type(off_type(-1));
    // Unread block bytes are taken off: after one 4096-byte fetch from offset 0 with 100 consumed,
    // this is 4096 - 3996 = 100.
    const auto here = static_cast<off_type>(next_) - (egptr() - gptr());
    return seekpos(pos_type(from == std::ios_base::cur ? here + offset : offset), which);
}

PositionedStreamBuf::pos_type PositionedStreamBuf::seekpos(pos_type position, std::ios_base::openmode which) {
    if (!(which & std::ios_base::in) || off_type(position) < 0) return pos_type(off_type(-1));
    next_ = static_cast<uint64_t>(off_type(position));
    // Dropping the block makes the next read fetch at next_; if kept, it would serve bytes from
    // the old position.
    setg(nullptr, nullptr, nullptr);
    return position;
}

}  // namespace omvik
