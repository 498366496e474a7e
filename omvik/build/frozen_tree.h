#pragma once
// A thread's path tree frozen into one block of bytes once a chunk of graphs
// has been read into it. The threads' trees repeat most paths; frozen, a
// node costs a few bytes instead of a node of pointers and vectors, and the
// threads hold little more than their entries until the trees are merged.
//
// In pre-order, a node is its label (4), its entry count (4), the length of
// its subtree in 4-byte words (4), then its entries as an index record holds
// them (index_format.h): children follow their parent, siblings each other.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/indexing/index_format.h"
#include "engine/paths/ocp_tree.h"

namespace omvik {

class FrozenTree {
public:
    // The nodes of `root` and below, copied; nothing when the tree is too
    // long for the length fields.
    static std::optional<FrozenTree> of(const OCPTreeNode& root);

    // Its root.
    const unsigned char* root() const { return bytes_.data(); }
    // Its nodes below the root.
    uint64_t nodes_below() const { return nodes_ - 1; }

    // Of a node, given where it begins:
    static int32_t label(const unsigned char* node) { return index_format::decode_i32(node); }
    static std::size_t entry_count(const unsigned char* node) {
        return static_cast<std::size_t>(index_format::decode_le(node + 4, 4));
    }
    // Its entries, entry_count() of index_format::kGraphEntry bytes each.
    static const unsigned char* entries(const unsigned char* node) { return node + kHead; }
    static int32_t graph(const unsigned char* node, std::size_t entry) {
        return index_format::decode_i32(entries(node) + entry * index_format::kGraphEntry);
    }
    // Its first child, or null.
    static const unsigned char* first_child(const unsigned char* node) {
        const unsigned char* child = entries(node) + entry_count(node) * index_format::kGraphEntry;
        return child < end_of(node) ? child : nullptr;
    }
    // The child of `parent` after `child`, or null.
    static const unsigned char* next_sibling(const unsigned char* parent, const unsigned char* child) {
        const unsigned char* next = end_of(child);
        return next < end_of(parent) ? next : nullptr;
    }

private:
    static constexpr std::size_t kHead = 12;

    static const unsigned char* end_of(const unsigned char* node) {
        return node + 4 * index_format::decode_le(node + 8, 4);
    }
    FrozenTree() = default;
    static std::size_t frozen_size(const OCPTreeNode& node);
    void freeze(const OCPTreeNode& node);

    std::vector<unsigned char> bytes_;
    uint64_t nodes_ = 0;
};

}  // namespace omvik
