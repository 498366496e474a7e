#include "omvik/build/frozen_tree.h"

#include "engine/indexing/node_record.h"

namespace omvik {

std::optional<FrozenTree> FrozenTree::of(const OCPTreeNode& root) {
    const std::size_t size = frozen_size(root);
    // No subtree is longer than the whole, nor has more entries.
    if (size / 4 > UINT32_MAX) return std::nullopt;
    FrozenTree tree;
    tree.bytes_.reserve(size);
    tree.freeze(root);
    return tree;
}

// The bytes `node` and its subtree take frozen. Recursion, here and in
// freeze, is as deep as the paths, which the path limit bounds.
std::size_t FrozenTree::frozen_size(const OCPTreeNode& node) {
    std::size_t size = kHead + node.graphs_infos.size() * index_format::kGraphEntry;
    for (const OCPTreeNode* child = node.first_child; child; child = child->next_sibling) size += frozen_size(*child);
    return size;
}

void FrozenTree::freeze(const OCPTreeNode& node) {
    const std::size_t at = bytes_.size();
    ++nodes_;
    const OCPTNGraphsInfos& infos = node.graphs_infos;
    bytes_.resize(at + kHead + infos.size() * index_format::kGraphEntry);
    unsigned char* head = bytes_.data() + at;
    index_format::encode_le(head, static_cast<uint32_t>(node.label), 4);
    index_format::encode_le(head + 4, infos.size(), 4);
    for (std::size_t i = 0; i < infos.size(); ++i)
        encode_graph_entry(head + kHead + i * index_format::kGraphEntry, infos.graph(i), infos.count(i));
    for (const OCPTreeNode* child = node.first_child; child; child = child->next_sibling) freeze(*child);
    index_format::encode_le(bytes_.data() + at + 8, (bytes_.size() - at) / 4, 4);
}

}  // namespace omvik
