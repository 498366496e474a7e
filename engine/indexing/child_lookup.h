#pragma once
// A hash table in front of the path tree's add_child, for both programs'
// builds. Sibling lists are linked lists, so finding a child walks node after
// node through memory; the table finds a child that exists in about one probe
// and asks the tree only for a (parent, label) pair it has not seen. The
// tree's nodes must neither move nor be released while the table is in use;
// `forget_unless(tree)` starts over when the listener is given another tree.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace omvik {

template <class Node>
class ChildLookup {
public:
    ChildLookup() : slots_(kInitialSlots) {}

    // The child of `parent` labelled `label`, created by the tree when absent.
    Node* child(Node* parent, int32_t label) {
        std::size_t at = slot_of(parent, label);
        while (slots_[at].parent) {
            if (slots_[at].parent == parent && slots_[at].label == label) return slots_[at].child;
            at = (at + 1) & (slots_.size() - 1);
        }
        Node* found = parent->add_child(label);
        slots_[at] = {parent, label, found};
        if (++used_ * 2 > slots_.size()) grow();
        return found;
    }

    // Forgets every pair unless they describe `tree` already.
    void forget_unless(const void* tree) {
        if (tree == tree_) return;
        slots_.assign(kInitialSlots, Slot{});
        used_ = 0;
        tree_ = tree;
    }

private:
    struct Slot {
        Node* parent = nullptr;
        int32_t label = 0;
        Node* child = nullptr;
    };
    static constexpr std::size_t kInitialSlots = 1024;

    std::size_t slot_of(const Node* parent, int32_t label) const {
        uint64_t key = reinterpret_cast<uintptr_t>(parent) ^ (static_cast<uint64_t>(static_cast<uint32_t>(label)) << 32);
        key *= 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(key >> 32) & (slots_.size() - 1);
    }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (!slot.parent) continue;
            std::size_t at = slot_of(slot.parent, slot.label);
            while (slots_[at].parent) at = (at + 1) & (slots_.size() - 1);
            slots_[at] = slot;
        }
    }

    std::vector<Slot> slots_;  // a power of two in size, at most half used
    std::size_t used_ = 0;
    const void* tree_ = nullptr;  // the tree the pairs belong to
};

}  // namespace omvik
