/*
 * Loads and saves the index through standard streams. Saving wraps the stream in a temporary
 * output buffer and leaves the format to the shared writers, while loading decodes each field
 * here, in file order: dictionary, reserved word, then nodes in pre-order. Nothing is looked up by
 * position, so a reader must consume exactly what its writer produced for the next one to start at
 * the right byte.
 */
#include "engine/paths/index_streams.h"

#include "engine/indexing/index_format.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace omvik::index_format;

// Reads up to `width` little-endian bytes over a starting zero; missing bytes stay 0.
uint64_t read_le(std::istream& in, std::size_t width) {
    // Width must not exceed the 8 bytes held here. A 4-byte field whose stream ends after the byte
    // 07 reads as 7.
    unsigned char bytes[8] = {};
    in.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(width));
    return decode_le(bytes, width);
}

// Narrowing to 32 bits first lets the bytes ff ff ff ff come back as -1.
int32_t read_i32(std::istream& in) { return static_cast<int32_t>(static_cast<uint32_t>(read_le(in, kIdWidth))); }
uint64_t read_u64(std::istream& in) { return read_le(in, kCountWidth); }

template <class Write>
std::ostream& write_buffered(std::ostream& out, Write write) {
    omvik::StreamTarget target(out);
    omvik::OutputBuffer buffer(target);
    write(buffer);
    // Flushed so that the bytes reach out before the caller writes to it again.
    buffer.flush();
    return out;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, OMVKIndex& index) {
    return write_buffered(out, [&](omvik::OutputBuffer& buffer) { omvik::write_index(buffer, index); });
}

std::ostream& operator<<(std::ostream& out, LabelMap& labels) {
    return write_buffered(out, [&](omvik::OutputBuffer& buffer) { omvik::write_dictionary(buffer, labels); });
}

std::ostream& operator<<(std::ostream& out, OCPTree& tree) { return OCPTree::save(out, tree); }

std::ostream& operator<<(std::ostream& out, OCPTreeNode& node) {
    return write_buffered(out, [&](omvik::OutputBuffer& buffer) { omvik::write_node_record(buffer, node); });
}

std::ostream& operator<<(std::ostream& out, OCPTNGraphsInfos& infos) {
    return write_buffered(out, [&](omvik::OutputBuffer& buffer) { omvik::write_graphs_infos(buffer, infos); });
}

std::ostream& OCPTree::save(std::ostream& out, OCPTree& tree) {
    return write_buffered(out, [&](omvik::OutputBuffer& buffer) { omvik::write_tree(buffer, tree); });
}

std::ostream& OCPTree::save(std::ostream& out, OCPTreeNode& node) {
    return write_buffered(out, [&](omvik::OutputBuffer& buffer) { omvik::write_subtree(buffer, node); });
}

std::istream& operator>>(std::istream& in, OMVKIndex& index) {
    in >> index.labels;
    return in >> index.tree;
}

std::istream& operator>>(std::istream& in, LabelMap& labels) {
    uint64_t count = read_u64(in);
    for (uint64_t i = 0; i < count; ++i) {
        // Taken before reading, so the entry in which the data runs out is still processed: with a
        // count of 10 and data for 3, pass 4 fails and pass 5 ends the loop.
        const bool failed_before = !in;
        std::string text;
        in >> text;
        // Extraction stops at the newline; left in place, it would become the lowest byte of the
        // id.
        in.seekg(1, std::ios::cur);  // the newline behind the text
        int32_t id = read_i32(in);
        labels.ids.emplace(std::move(text), id);
        // Once the data has run out every further entry is the empty text,
        // which is already present: the remaining repetitions change nothing.
        if (failed_before) break;
    }
    return in;
}

std::istream& operator>>(std::istream& in, OCPTree& tree) {
    DefaultOCPTLoaderListener listener;
    return OCPTree::load(in, tree, listener);
}

std::istream& OCPTree::load(std::istream& in, OCPTree& tree, OCPTreeLoaderListener&) {
    tree.reserved = read_u64(in);
    tree.reset_root();
    return load(in, *tree.root);
}

std::istream& OCPTree::load(std::istream& in, OCPTreeNode& top) {
    // Pre-order: each node's record, then its children's subtrees. The
    // stack holds the nodes whose children are still being read.
    struct Open {
        OCPTreeNode* node;
        uint64_t children_left;
    };
    in >> top;
    std::vector<Open> open{{&top, top.child_count}};
    while (!open.empty()) {
        Open& parent = open.back();
        if (parent.children_left == 0) {
            open.pop_back();
            continue;
        }
        --parent.children_left;
        auto* child = new OCPTreeNode(0, nullptr);
        parent.node->add_child_on_tail(child);
        in >> *child;
        // A leaf needs no entry on the stack. The push may move the vector, so parent is not used
        // after it.
        if (child->child_count > 0) open.push_back({child, child->child_count});
    }
    return in;
}

// The child count tells load how many subtrees follow this record; the children themselves are not
// read here.
std::istream& operator>>(std::istream& in, OCPTreeNode& node) {
    node.label = read_i32(in);
    node.child_count = read_u64(in);
    return in >> node.graphs_infos;
}

std::istream& operator>>(std::istream& in, OCPTNGraphsInfos& infos) {
    uint64_t count = read_u64(in);
    for (uint64_t i = 0; i < count; ++i) {
        const bool failed_before = !in;
        int32_t graph_no = read_i32(in);
        uint64_t occurrences = read_u64(in);
        infos.insert(graph_no, occurrences);
        // Past the end every entry reads as graph 0, count 0: one is enough.
        if (failed_before) break;
    }
    return in;
}
