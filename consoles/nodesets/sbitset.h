#pragma once
// A growable bitset over positions 0..nbits()-1, one bit per position, most
// significant bit first: bit i is the mask 0x80 >> (i % 8) of byte i / 8.
// Setting a bit beyond the end grows the set to the bytes it needs, exactly
// ceil(nbits() / 8) of them in use; positions at or beyond the end read as
// true.
//
// Storage: up to 8 bytes live inside the object, so the small sets of small
// graphs never allocate. Beyond that the bytes live in an array whose size is
// the power of two at or above nbytes(), so setting bits in rising order
// reallocates only when the bytes in use double. Bytes past nbytes() are 0.

#include <cassert>
#include <climits>
#include <cstdint>
#include <ostream>

#include "engine/io/output_buffer.h"

namespace nodesets {

class sbitset {
public:
    sbitset() : inline_bytes_{} {}
    // A deep copy: the copy owns its own bytes.
    sbitset(const sbitset& other);
    sbitset(sbitset&& other) noexcept;
    sbitset& operator=(const sbitset&) = delete;
    sbitset& operator=(sbitset&& other) noexcept;
    ~sbitset();

    uint64_t nbits() const { return nbits_; }
    // The bytes in use, ceil(nbits() / 8) for a set that only grew.
    uint64_t nbytes() const { return nbytes_; }
    const unsigned char* data() const { return on_heap() ? heap_bytes_ : inline_bytes_; }

    // The bit at `i`; true for every position at or beyond nbits().
    bool get(unsigned long i) const {
        if (i >= nbits_) return true;
        return (data()[i / 8] & bit_mask(i)) != 0;
    }
    // Sets the bit count to `n`. Shrinking keeps the bytes and their bits, so
    // growing again within them shows the old bits; growing past them adds
    // zero bytes up to ceil(n / 8).
    void resize(unsigned long n) {
        // Within the bytes at hand only the counts move: bytes past nbytes()
        // are zero, inline ones included.
        const uint64_t needed = bytes_for(n);
        if (needed <= nbytes_ || needed <= kInlineBytes) {
            if (needed > nbytes_) nbytes_ = needed;
            nbits_ = n;
            return;
        }
        resize_slowly(n);
    }
    // Makes bit `i` equal to `value`, growing the set first when i >= nbits().
    // Precondition: i < ULONG_MAX. Always returns true.
    bool set(unsigned long i, bool value) {
        assert(i < ULONG_MAX);
        if (i >= nbits_) resize(i + 1);
        if (get(i) != value) bytes()[i / 8] ^= bit_mask(i);
        return true;
    }

private:
    static constexpr uint64_t kInlineBytes = 8;

    static constexpr unsigned char bit_mask(unsigned long i) { return static_cast<unsigned char>(0x80u >> (i % 8)); }

    // ceil(n / 8) without overflowing near the top of the range.
    static constexpr uint64_t bytes_for(uint64_t n) { return n / 8 + (n % 8 != 0); }
    void resize_slowly(unsigned long n);
    bool on_heap() const { return nbytes_ > kInlineBytes; }
    unsigned char* bytes() { return on_heap() ? heap_bytes_ : inline_bytes_; }
    // Takes over the bytes of `other`, whose size fields this object already
    // holds, and leaves `other` empty.
    void take_bytes(sbitset& other);

    uint64_t nbits_ = 0;
    uint64_t nbytes_ = 0;
    union {
        unsigned char inline_bytes_[kInlineBytes];
        unsigned char* heap_bytes_;
    };
};

// The serialised form: the bit count as 8 little-endian bytes, then the bytes in use.
void write_sbitset(omvik::OutputBuffer& out, const sbitset& bits);
std::ostream& operator<<(std::ostream& out, const sbitset& bits);

}  // namespace nodesets
