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
constexpr std::size_t kNodeRecord = 20;
constexpr std::size_t kGraphEntry = 12;
constexpr int kDeepestLevel = 4;  // paths hold at most four labels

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
    if (label_count > in.left() / kSmallestLabelEntry)
        return damaged("its label count is larger than the file can hold");
    for (uint64_t i = 0; i < label_count; ++i) {
        std::string text = in.word();
        uint64_t id = 0;
        if (text.empty() || !in.skip(1) || !in.take(4, id)) return damaged(truncated);
        labels.ids.emplace(std::move(text), static_cast<int32_t>(static_cast<uint32_t>(id)));
    }

    uint64_t reserved = 0;
    if (!in.take(8, reserved)) return damaged(truncated);
    tree.reset_root();
    tree.reserved = reserved;

    struct Open {
        OCPTreeNode* node;
        uint64_t children_left;
        int level;
    };
    std::vector<Open> open;
    auto read_record = [&](OCPTreeNode& node, int level) {
        uint64_t label = 0, children = 0, entries = 0;
        if (!in.take(4, label) || !in.take(8, children) || !in.take(8, entries)) return damaged(truncated);
        if (entries > in.left() / kGraphEntry)
            return damaged("a node's entry count is larger than the file can hold");
        spans_[&node] = EntrySpan{in.position(), entries, false};
        in.skip(static_cast<std::size_t>(entries) * kGraphEntry);
        if (children > in.left() / kNodeRecord)
            return damaged("a node's child count is larger than the file can hold");
        if (children > 0 && level == kDeepestLevel)
            return damaged("its tree is deeper than four levels below the root");
        node.label = static_cast<int32_t>(static_cast<uint32_t>(label));
        node.child_count = children;
        if (children > 0) open.push_back({&node, children, level});
        return true;
    };
    if (!read_record(*tree.root, 0)) return false;
    while (!open.empty()) {
        Open& parent = open.back();
        if (parent.children_left == 0) {
            open.pop_back();
            continue;
        }
        --parent.children_left;
        int level = parent.level + 1;
        auto* child = new OCPTreeNode(0, nullptr);
        parent.node->add_child_on_tail(child);
        if (!read_record(*child, level)) return false;
    }
    if (in.left() > 0) return damaged("bytes are left over after its tree");
    return true;
}

void MappedIndex::load_entries(OCPTreeNode& node) {
    auto found = spans_.find(&node);
    if (found == spans_.end() || found->second.loaded) return;
    EntrySpan& span = found->second;
    span.loaded = true;
    const unsigned char* entry = data_ + span.offset;
    for (uint64_t i = 0; i < span.count; ++i, entry += kGraphEntry)
        node.graphs_infos.insert(static_cast<int32_t>(static_cast<uint32_t>(le(entry, 4))), le(entry + 4, 8));
}
