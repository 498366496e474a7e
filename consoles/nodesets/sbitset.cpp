#include "consoles/nodesets/sbitset.h"

#include <cstring>

namespace nodesets {

namespace {

// The size of the heap array that holds `nbytes` bytes in use.
constexpr uint64_t heap_capacity(uint64_t nbytes) {
    uint64_t capacity = 16;
    while (capacity < nbytes) capacity *= 2;
    return capacity;
}

// A zeroed heap array for `nbytes` bytes in use, the first `used` copied from `from`.
unsigned char* heap_copy(const unsigned char* from, uint64_t used, uint64_t nbytes) {
    const uint64_t capacity = heap_capacity(nbytes);
    auto* bytes = new unsigned char[capacity];
    std::memcpy(bytes, from, used);
    std::memset(bytes + used, 0, capacity - used);
    return bytes;
}
}  // namespace

sbitset::sbitset(const sbitset& other) : nbits_(other.nbits_), nbytes_(other.nbytes_), inline_bytes_{} {
    if (other.on_heap())
        heap_bytes_ = heap_copy(other.heap_bytes_, nbytes_, nbytes_);
    else
        std::memcpy(inline_bytes_, other.inline_bytes_, kInlineBytes);
}

sbitset::sbitset(sbitset&& other) noexcept : nbits_(other.nbits_), nbytes_(other.nbytes_), inline_bytes_{} {
    take_bytes(other);
}

sbitset& sbitset::operator=(sbitset&& other) noexcept {
    if (this != &other) {
        if (on_heap()) delete[] heap_bytes_;
        nbits_ = other.nbits_;
        nbytes_ = other.nbytes_;
        take_bytes(other);
    }
    return *this;
}

void sbitset::take_bytes(sbitset& other) {
    if (other.on_heap())
        heap_bytes_ = other.heap_bytes_;
    else
        std::memcpy(inline_bytes_, other.inline_bytes_, kInlineBytes);
    other.nbits_ = 0;
    other.nbytes_ = 0;
    std::memset(other.inline_bytes_, 0, kInlineBytes);
}

sbitset::~sbitset() {
    if (on_heap()) delete[] heap_bytes_;
}

void sbitset::resize_slowly(unsigned long n) {
    const uint64_t new_nbytes = bytes_for(n);
    if (new_nbytes > nbytes_) {
        // Bytes past nbytes_ are already zero wherever there is room for them.
        if (new_nbytes > kInlineBytes && (!on_heap() || new_nbytes > heap_capacity(nbytes_))) {
            // The old bytes stay in place until the new array is filled.
            unsigned char* grown = heap_copy(data(), nbytes_, new_nbytes);
            if (on_heap()) delete[] heap_bytes_;
            heap_bytes_ = grown;
        }
        nbytes_ = new_nbytes;
    }
    nbits_ = n;
}

void write_sbitset(omvik::OutputBuffer& out, const sbitset& bits) {
    out.put_u64(bits.nbits());
    if (bits.nbytes() > 0) out.put(bits.data(), bits.nbytes());
}

std::ostream& operator<<(std::ostream& out, const sbitset& bits) {
    omvik::StreamTarget target(out);
    omvik::OutputBuffer buffer(target);
    write_sbitset(buffer, bits);
    buffer.flush();
    return out;
}

}  // namespace nodesets
