#pragma once
// Writing an index file: the dictionary section, then the tree section (the
// reserved word and every node record in pre-order). The per-graph entries
// of a node record depend on the program; `write_graphs_infos` is found by
// overload for each record type.

#include <algorithm>
#include <vector>

#include "engine/indexing/node_record.h"
#include "engine/indexing/preorder_places.h"
#include "engine/io/output_buffer.h"
#include "engine/reader/label_map.h"

namespace omvik {

// The objects an index file is written from and read into.
template <class Tree>
struct BasicOMVKIndex {
    LabelMap& labels;
    Tree& tree;
    BasicOMVKIndex(LabelMap& label_map, Tree& path_tree) : labels(label_map), tree(path_tree) {}
};

// Label count, then per label in text order: text, newline, 4-byte id.
inline void write_dictionary(OutputBuffer& out, const LabelMap& labels) {
    out.put_u64(labels.ids.size());
    for (const auto& [text, id] : labels.ids) {
        out.put(text.data(), text.size());
        out.put_byte('\n');
        out.put_u32(static_cast<uint32_t>(id));
    }
}

// Where the first node record of an index of `labels` lies: after the
// dictionary and the reserved word.
inline uint64_t first_record_offset(const LabelMap& labels) {
    uint64_t bytes = 2 * index_format::kCountWidth;
    for (const auto& entry : labels.ids) bytes += entry.first.size() + 1 + index_format::kIdWidth;
    return bytes;
}

// Label, child count, then the node's per-graph entries.
template <class Node>
void write_node_record(OutputBuffer& out, const Node& node) {
    put_node_head(out, node.label, node.child_count);
    write_graphs_infos(out, node.graphs_infos);
}

// The record of `top` and of every node below it, in pre-order, children in
// list order, noted in `places` when given. Iterative, so a deep tree cannot
// exhaust the call stack.
template <class Node>
void write_subtree(OutputBuffer& out, const Node& top, PreorderPlaces* places = nullptr) {
    std::vector<const Node*> pending{&top};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        write_node_record(out, *node);
        if (places) places->note(node->child_count, node->graphs_infos.size());
        std::size_t first_child_at = pending.size();
        for (const Node* child = node->first_child; child; child = child->next_sibling) pending.push_back(child);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first_child_at), pending.end());
    }
}

template <class Tree>
void write_tree(OutputBuffer& out, const Tree& tree, PreorderPlaces* places = nullptr) {
    out.put_u64(tree.reserved);
    if (tree.root) write_subtree(out, *tree.root, places);
}

// `places`, when given, starts at first_record_offset(index.labels).
template <class Tree>
void write_index(OutputBuffer& out, const BasicOMVKIndex<Tree>& index, PreorderPlaces* places = nullptr) {
    write_dictionary(out, index.labels);
    write_tree(out, index.tree, places);
}

}  // namespace omvik
