#pragma once
// A trie of label sequences. Every node below the root stands for the label
// path read on the way down to it; children are kept in a singly linked list
// in strictly ascending label order. `GraphsInfos` is the per-graph record
// container a node carries (occurrence counts, or counts with start nodes).

#include <cstdint>
#include <vector>

template <class GraphsInfos>
struct PathTreeNode {
    int32_t label;
    PathTreeNode* parent;
    PathTreeNode* first_child = nullptr;
    PathTreeNode* last_child = nullptr;
    PathTreeNode* next_sibling = nullptr;
    uint64_t child_count = 0;
    bool path_end = false;
    GraphsInfos graphs_infos;

    PathTreeNode(int32_t node_label, PathTreeNode* node_parent)
        : label(node_label), parent(node_parent) {}

    // Returns the child carrying `child_label`, creating it if there is none.
    // A label below the first child, above the last, or equal to either costs
    // constant time; anything else walks the list.
    PathTreeNode* add_child(int32_t child_label) {
        if (!first_child) {
            first_child = last_child = new PathTreeNode(child_label, this);
            ++child_count;
            return first_child;
        }
        if (child_label < first_child->label) {
            auto* node = new PathTreeNode(child_label, this);
            node->next_sibling = first_child;
            first_child = node;
            ++child_count;
            return node;
        }
        if (child_label == first_child->label) return first_child;
        if (child_label > last_child->label) {
            auto* node = new PathTreeNode(child_label, this);
            last_child->next_sibling = node;
            last_child = node;
            ++child_count;
            return node;
        }
        if (child_label == last_child->label) return last_child;
        PathTreeNode* p = first_child;
        while (p->next_sibling && p->next_sibling->label <= child_label) p = p->next_sibling;
        if (p->label == child_label) return p;
        auto* node = new PathTreeNode(child_label, this);
        node->next_sibling = p->next_sibling;
        p->next_sibling = node;
        ++child_count;
        return node;
    }

    // Appends a built node at the end of the list without touching
    // `child_count` or checking the order (the loader restores both).
    void add_child_on_tail(PathTreeNode* child) {
        child->parent = this;
        if (!first_child) {
            first_child = last_child = child;
        } else {
            last_child->next_sibling = child;
            last_child = child;
        }
    }
};

// Releases `root` and every node below it without recursion, since a loaded
// tree may be arbitrarily deep.
template <class Node>
void delete_subtree(Node* root) {
    std::vector<Node*> pending;
    if (root) pending.push_back(root);
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        for (Node* child = node->first_child; child; child = child->next_sibling) pending.push_back(child);
        delete node;
    }
}

// The number of nodes below `root`, counted without allocating (it serves
// when memory has run out).
template <class Node>
uint64_t count_nodes_below(const Node* root) {
    uint64_t count = 0;
    const Node* node = root->first_child;
    while (node) {
        ++count;
        if (node->first_child) {
            node = node->first_child;
            continue;
        }
        while (node != root && !node->next_sibling) node = node->parent;
        node = node == root ? nullptr : node->next_sibling;
    }
    return count;
}

template <class GraphsInfos>
class PathTree {
public:
    using Node = PathTreeNode<GraphsInfos>;

    Node* root;
    uint64_t reserved = 0;

    PathTree() : root(new Node(0, nullptr)) {}
    ~PathTree() { delete_subtree(root); }
    PathTree(const PathTree&) = delete;
    PathTree& operator=(const PathTree&) = delete;

    // Installs a fresh root, releasing the previous nodes.
    void reset_root() {
        delete_subtree(root);
        root = new Node(0, nullptr);
    }
};
