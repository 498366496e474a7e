/*
 * Opens an index file for one query and creates tree nodes only where the query can lead. load
 * maps the file, and parse walks it once, checking every count against the bytes left and noting
 * for each record its offset and where its subtree ends; only the root is filled in then. reach
 * next adds the nodes that can be paired with the query's, and load_entries fills one node's graph
 * counts from its record. They must run in that order, and the later steps rely on parse's checks
 * instead of repeating them.
 */
#include "mapped_index.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "c_number.h"

namespace {

constexpr std::size_t kSmallestLabelEntry = 6;  // one byte of text, newline, id
// Label in 4 bytes, child count in 8, entry count in 8. The node's graph entries follow directly,
// then the records of its children.
constexpr std::size_t kNodeRecord = 20;
constexpr std::size_t kGraphEntry = 12;
constexpr std::size_t kDeepestLevel = 4;  // paths hold at most four labels: no node below level 4

// Lowest byte first whatever the machine's byte order, and without needing alignment: the bytes 0A
// 01 00 00 give 10 + 256 = 266.
uint64_t le(const unsigned char* p, std::size_t width) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= uint64_t{p[i]} << (8 * i);
    return value;
}

// Reads fixed-width fields from the mapping, failing once it runs short.
class Cursor {
public:
    Cursor(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t left() const { return size_ - at_; }
    std::size_t position() const { return at_; }
    // When fewer than `width` bytes are left, neither the position nor `value` changes.
    bool take(std::size_t width, uint64_t& value) {
        if (left() < width) return false;
        value = le(data_ + at_, width);
        at_ += width;
        return true;
    }
    bool skip(std::size_t width) {
        if (left() < width) return false;
        at_ += width;
        return true;
    }
    // A word as text extraction takes it: leading whitespace skipped, then
    // everything up to the next whitespace byte.
    std::string word() {
        while (at_ < size_ && is_c_space(static_cast<char>(data_[at_]))) ++at_;
        std::size_t start = at_;
        while (at_ < size_ && !is_c_space(static_cast<char>(data_[at_]))) ++at_;
        return std::string(reinterpret_cast<const char*>(data_) + start, at_ - start);
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

// Entries are read from the mapping on demand, so this object must outlive the last load_entries
// call.
MappedIndex::~MappedIndex() {
    if (data_ && size_ > 0) ::munmap(const_cast<unsigned char*>(data_), size_);
}

MappedIndex::Outcome MappedIndex::load(const std::string& path, LabelMap& labels, OCPTree& tree, std::string& problem) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return Outcome::cannot_open;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a regular file";
        ::close(fd);
        return Outcome::cannot_open;
    }
    size_ = static_cast<std::size_t>(info.st_size);
    if (size_ > 0) {
        void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapped == MAP_FAILED) {
            problem = std::strerror(errno);
            size_ = 0;
            ::close(fd);
            return Outcome::cannot_open;
        }
        data_ = static_cast<const unsigned char*>(mapped);
    }
    ::close(fd);
    // The mapping stays valid after its descriptor is closed. An empty file is never mapped; parse
    // then finds no bytes for the label count and the outcome is `damaged`.
    return parse(labels, tree, problem) ? Outcome::loaded : Outcome::damaged;
}

bool MappedIndex::parse(LabelMap& labels, OCPTree& tree, std::string& problem) {
    Cursor in(data_, size_);
    auto damaged = [&problem](const char* why) {
        problem = why;
        return false;
    };
    const char* truncated = "the file ends before the index does";
    uint64_t label_count = 0;
    if (!in.take(8, label_count)) return damaged(truncated);
    // Dividing the bytes left, rather than multiplying the count, cannot overflow: 60 bytes left
    // allow at most 10 labels.
    if (label_count > in.left() / kSmallestLabelEntry)
        return damaged("its label count is larger than the file can hold");
    for (uint64_t i = 0; i < label_count; ++i) {
        std::string text = in.word();
        uint64_t id = 0;
        // Exactly one separator byte is skipped, not a run of whitespace, because the binary id
        // may itself begin with such a byte: id 10 is stored as 0A 00 00 00.
        if (text.empty() || !in.skip(1) || !in.take(4, id)) return damaged(truncated);
        labels.ids.emplace(std::move(text), static_cast<int32_t>(static_cast<uint32_t>(id)));
    }

    uint64_t reserved = 0;
    if (!in.take(8, reserved)) return damaged(truncated);
    tree.reset_root();
    tree.reserved = reserved;

    // Walk every record in pre-order, keeping per open node how many of its
    // children are still to come.
    struct Open {
        uint32_t ordinal;
        uint64_t children_left;
    };
    std::vector<Open> open;
    do {
        // The record about to be read is a child of the innermost open node. That node still has
        // one to come, since finished nodes are closed at the end of each round.
        if (!open.empty()) --open.back().children_left;
        const std::size_t offset = in.position();
        uint64_t label = 0, children = 0, entries = 0;
        if (!in.take(4, label) || !in.take(8, children) || !in.take(8, entries)) return damaged(truncated);
        // This bound keeps the product below from overflowing and ensures that the skip succeeds,
        // which is why its result is not looked at.
        if (entries > in.left() / kGraphEntry) return damaged("a node's entry count is larger than the file can hold");
        in.skip(static_cast<std::size_t>(entries) * kGraphEntry);
        if (children > in.left() / kNodeRecord) return damaged("a node's child count is larger than the file can hold");
        // The node is not pushed yet, so open.size() is its own level: 0 for the root, 4 for a
        // node whose children would be too deep.
        if (children > 0 && open.size() == kDeepestLevel) return damaged("its tree is deeper than four levels below the root");
        records_.push_back({offset, 0});
        open.push_back({static_cast<uint32_t>(records_.size() - 1), children});
        // A leaf closes at once, and closing a last child closes its parent too. For a root with
        // two leaves, record 1 ends at 2, record 2 ends at 3, and then record 0 ends at 3 as well.
        while (!open.empty() && open.back().children_left == 0) {
            records_[open.back().ordinal].subtree_end = static_cast<uint32_t>(records_.size());
            open.pop_back();
        }
    } while (!open.empty());
    if (in.left() > 0) return damaged("bytes are left over after its tree");

    tree.root->label = static_cast<int32_t>(static_cast<uint32_t>(le(data_ + records_[0].offset, 4)));
    tree.root->child_count = le(data_ + records_[0].offset + 4, 8);
    rebuilt_[tree.root] = Rebuilt{0};
    return true;
}

OCPTreeNode* MappedIndex::rebuild(uint32_t ordinal) {
    const unsigned char* record = data_ + records_[ordinal].offset;
    auto* node = new OCPTreeNode(static_cast<int32_t>(static_cast<uint32_t>(le(record, 4))), nullptr);
    node->child_count = le(record + 4, 8);
    rebuilt_[node] = Rebuilt{ordinal};
    return node;
}

// Creates all direct children of `node` but nothing below them; a second call does nothing. The
// node must already be in rebuilt_, as the root and every node from rebuild are.
void MappedIndex::add_children(OCPTreeNode& node) {
    Rebuilt& rebuilt = rebuilt_.at(&node);
    if (rebuilt.children_added) return;
    rebuilt.children_added = true;
    const uint32_t ordinal = rebuilt.ordinal;
    // Children follow their parent's record; each subtree ends where the next sibling begins.
    for (uint32_t child = ordinal + 1; child < records_[ordinal].subtree_end; child = records_[child].subtree_end)
        node.add_child_on_tail(rebuild(child));
}

// The merge only moves forward, so it needs both child lists in ascending label order. With query
// labels 2 and 5 against 1, 2 and 4, the 2s are paired and 5 finds nothing; the subtrees under 1
// and 4 are never created.
void MappedIndex::reach(OCPTree& query, OCPTree& tree) {
    // The pairs the tree matching forms: the same forward merge of each
    // paired node's children, breadth first.
    std::vector<std::pair<OCPTreeNode*, OCPTreeNode*>> pairs{{query.root, tree.root}};
    // Pairs are appended while the loop runs, which may move the vector's storage; hence the index
    // and the copied pair instead of iterators or references.
    for (std::size_t next = 0; next < pairs.size(); ++next) {
        auto [q, d] = pairs[next];
        add_children(*d);
        OCPTreeNode* c2 = d->first_child;
        for (OCPTreeNode* c1 = q->first_child; c1; c1 = c1->next_sibling) {
            while (c2 && c2->label < c1->label) c2 = c2->next_sibling;
            if (c2 && c2->label == c1->label) pairs.push_back({c1, c2});
        }
    }
}

void MappedIndex::load_entries(OCPTreeNode& node) {
    auto found = rebuilt_.find(&node);
    if (found == rebuilt_.end() || found->second.entries_loaded) return;
    found->second.entries_loaded = true;
    const unsigned char* record = data_ + records_[found->second.ordinal].offset;
    // parse has checked that this many entries fit in the file, so the loop stays inside the
    // mapping.
    const uint64_t count = le(record + 12, 8);
    const unsigned char* entry = record + kNodeRecord;
    for (uint64_t i = 0; i < count; ++i, entry += kGraphEntry)
        node.graphs_infos.insert(static_cast<int32_t>(static_cast<uint32_t>(le(entry, 4))), le(entry + 4, 8));
}
