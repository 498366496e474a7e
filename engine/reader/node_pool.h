#pragma once
// An allocator for the nodes of the graph containers. Graphs are built and
// dropped one after another, each with a few hundred tree nodes of the same
// sizes; freed nodes wait in a free list per size and serve the next graph,
// which is much cheaper than a round trip through the general heap.
// Single nodes only; anything larger goes to the heap. Under
// AddressSanitizer every node goes to the heap, so that misuse is caught.

#include <cstddef>
#include <new>

namespace omvik {

namespace detail {

// The free list for blocks of one size, per thread.
template <std::size_t Size>
struct FreeBlocks {
    struct Block {
        Block* next;
    };
    static Block*& head() {
        thread_local Block* first = nullptr;
        return first;
    }
};

}  // namespace detail

template <class T>
class NodePool {
public:
    using value_type = T;

    NodePool() = default;
    template <class U>
    NodePool(const NodePool<U>&) {}

    T* allocate(std::size_t n) {
        if (n != 1 || kHeapOnly) return static_cast<T*>(::operator new(n * sizeof(T)));
        auto*& head = Blocks::head();
        if (!head) return static_cast<T*>(::operator new(kBlockSize));
        auto* block = head;
        head = block->next;
        return reinterpret_cast<T*>(block);
    }

    void deallocate(T* p, std::size_t n) {
        if (n != 1 || kHeapOnly) {
            ::operator delete(p);
            return;
        }
        auto* block = reinterpret_cast<typename Blocks::Block*>(p);
        block->next = Blocks::head();
        Blocks::head() = block;
    }

    template <class U>
    bool operator==(const NodePool<U>&) const { return true; }
    template <class U>
    bool operator!=(const NodePool<U>&) const { return false; }

private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kHeapOnly = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr bool kHeapOnly = true;
#else
    static constexpr bool kHeapOnly = false;
#endif
#else
    static constexpr bool kHeapOnly = false;
#endif
    static constexpr std::size_t kBlockSize = sizeof(T) < sizeof(void*) ? sizeof(void*) : sizeof(T);
    using Blocks = detail::FreeBlocks<kBlockSize>;
};

}  // namespace omvik
