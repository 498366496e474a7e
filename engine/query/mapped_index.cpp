#include "engine/query/mapped_index.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/indexing/index_format.h"
#include "engine/indexing/path_limit.h"
#include "engine/query/paired_walk.h"
#include "engine/reader/c_number.h"

namespace omvik {

namespace {

using namespace index_format;

// Paths hold at most kPathLimit labels: no node lies below that level.
constexpr std::size_t kDeepestLevel = omvik::kPathLimit;


// Reads fixed-width fields from the mapping, failing once it runs short.
class Cursor {
public:
    Cursor(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t left() const { return size_ - at_; }
    std::size_t position() const { return at_; }
    bool take(std::size_t width, uint64_t& value) {
        if (left() < width) return false;
        value = decode_le(data_ + at_, width);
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

omvik::Problem damaged(const char* why) { return omvik::Problem{why, {}}; }
constexpr const char* kTruncated = "the file ends before the index does";

}  // namespace

MappedIndex::Loaded MappedIndex::load(const std::string& path, LabelMap& labels, OCPTree& tree) {
    return parse_whole(settle(file_.open(path, true)), labels, tree);
}

MappedIndex::Loaded MappedIndex::load_mapped(MappedFile file, LabelMap& labels, OCPTree& tree) {
    file_ = std::move(file);
    return parse_whole(settle({MappedFile::Outcome::mapped, {}}), labels, tree);
}

MappedIndex::Loaded MappedIndex::parse_whole(Loaded mapped, LabelMap& labels, OCPTree& tree) {
    if (mapped.outcome != Outcome::loaded) return mapped;
    omvik::Problem damage = parse(labels, tree);
    return {damage ? Outcome::damaged : Outcome::loaded, damage};
}

// The whole file is read in at once (the mapping's `whole`) when all of it
// is checked now; pages come in as records are read otherwise.
MappedIndex::Loaded MappedIndex::settle(const MappedFile::Opened& opened) {
    data_ = file_.data();
    size_ = file_.size();
    switch (opened.outcome) {
        case MappedFile::Outcome::mapped: return {Outcome::loaded, {}};
        case MappedFile::Outcome::missing: return {Outcome::missing, opened.problem};
        case MappedFile::Outcome::cannot_read: break;
    }
    return {Outcome::cannot_read, opened.problem};
}


omvik::Problem MappedIndex::parse_dictionary(LabelMap& labels, OCPTree& tree, std::size_t& at) {
    Cursor in(data_, size_);
    const char* truncated = kTruncated;
    uint64_t label_count = 0;
    if (!in.take(kCountWidth, label_count)) return damaged(truncated);
    if (label_count > in.left() / kSmallestLabelEntry)
        return damaged("its label count is larger than the file can hold");
    // Each text and each id once: the stream reader would keep the first of
    // a repeated text, and a repeated id would stand for two labels.
    std::vector<int32_t> ids;
    ids.reserve(static_cast<std::size_t>(label_count));
    for (uint64_t i = 0; i < label_count; ++i) {
        std::string text = in.word();
        uint64_t id = 0;
        if (text.empty() || !in.skip(1) || !in.take(kIdWidth, id)) return damaged(truncated);
        ids.push_back(static_cast<int32_t>(static_cast<uint32_t>(id)));
        if (!labels.ids.emplace(std::move(text), ids.back()).second)
            return damaged("its dictionary repeats a label text");
    }
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return damaged("its dictionary repeats a label id");

    uint64_t reserved = 0;
    if (!in.take(kCountWidth, reserved)) return damaged(truncated);
    tree.reset_root();
    tree.reserved = reserved;
    at = in.position();
    return {};
}

omvik::Problem MappedIndex::parse(LabelMap& labels, OCPTree& tree) {
    std::size_t at = 0;
    if (omvik::Problem problem = parse_dictionary(labels, tree, at)) return problem;
    Cursor in(data_, size_);
    in.skip(at);
    const char* truncated = kTruncated;

    // Walk every record in pre-order, keeping per open node how many of its
    // children are still to come and the label of the last one read: the
    // tree matching pairs children by a forward merge, so siblings must
    // strictly ascend in label for every one of them to be found.
    struct Open {
        uint32_t ordinal;
        uint64_t children_left;
        bool any_child_read = false;
        int32_t last_child_label = 0;
    };
    std::vector<Open> open;
    std::vector<IndexRecord> records;
    do {
        if (!open.empty()) --open.back().children_left;
        const std::size_t offset = in.position();
        uint64_t label = 0, children = 0, entries = 0;
        if (!in.take(kIdWidth, label) || !in.take(kCountWidth, children) || !in.take(kCountWidth, entries)) return damaged(truncated);
        if (entries > in.left() / kGraphEntry) return damaged("a node's entry count is larger than the file can hold");
        in.skip(static_cast<std::size_t>(entries) * kGraphEntry);
        if (children > in.left() / kNodeRecord) return damaged("a node's child count is larger than the file can hold");
        if (children > 0 && open.size() == kDeepestLevel) return damaged("its tree is deeper than four levels below the root");
        if (!open.empty()) {
            Open& parent = open.back();
            const int32_t signed_label = static_cast<int32_t>(static_cast<uint32_t>(label));
            if (parent.any_child_read && signed_label <= parent.last_child_label)
                return damaged("a node's children are not in ascending label order");
            parent.any_child_read = true;
            parent.last_child_label = signed_label;
        }
        records.push_back({offset, 0, false});
        open.push_back({static_cast<uint32_t>(records.size() - 1), children});
        while (!open.empty() && open.back().children_left == 0) {
            records[open.back().ordinal].subtree_end = static_cast<uint32_t>(records.size());
            open.pop_back();
        }
    } while (!open.empty());
    if (in.left() > 0) return damaged("bytes are left over after its tree");

    tree.root->label = decode_i32(data_ + records[0].offset);
    tree.root->child_count = decode_le(data_ + records[0].offset + kChildCountOffset, kCountWidth);
    rebuilt_[tree.root] = Rebuilt{0, records[0]};
    records_ = RecordPlaces(std::move(records));
    return {};
}

void MappedIndex::set_damage(const char* why) {
    if (!damage_) damage_ = damaged(why);
}

// A record placed by a sidecar lies within the file, before the next one,
// and holds as many entries as its room has; its subtree ends past it and
// within the tree.
bool MappedIndex::place_of(uint32_t ordinal, IndexRecord& record) {
    IndexRecord next;
    const bool last = ordinal + 1 == records_.size();
    if (!records_.get(ordinal, record) || (!last && !records_.get(ordinal + 1, next))) {
        set_damage(kBlockDamaged);
        return false;
    }
    if (records_trusted_) return true;
    const uint64_t offset = record.offset;
    const uint64_t end = last ? size_ : next.offset;
    if (end > size_ || end < offset || end - offset < kNodeRecord || (end - offset - kNodeRecord) % kGraphEntry != 0 ||
        record.subtree_end <= ordinal || record.subtree_end > records_.size() ||
        decode_le(data_ + offset + kEntryCountOffset, kCountWidth) != (end - offset - kNodeRecord) / kGraphEntry) {
        set_damage(kMisplaced);
        return false;
    }
    return true;
}

std::vector<IndexRecord> MappedIndex::records_read_whole() const {
    std::vector<IndexRecord> records;
    records_.read_all(records);
    for (IndexRecord& record : records) {
        const unsigned char* at = data_ + record.offset;
        const auto count = static_cast<std::size_t>(decode_le(at + kEntryCountOffset, kCountWidth));
        const unsigned char* entry = at + kNodeRecord;
        record.entries_ascend = true;
        for (std::size_t i = 1; i < count && record.entries_ascend; ++i, entry += kGraphEntry)
            record.entries_ascend = decode_i32(entry) <= decode_i32(entry + kGraphEntry);
    }
    return records;
}

int64_t MappedIndex::graphs_indexed() const {
    std::vector<IndexRecord> records;
    if (!records_.read_all(records) || records.empty()) return 0;
    int64_t largest = -1;
    for (std::size_t child = 1; child < records.size(); child = records[child].subtree_end) {
        const unsigned char* at = data_ + records[child].offset;
        const auto count = static_cast<std::size_t>(decode_le(at + kEntryCountOffset, kCountWidth));
        const unsigned char* entry = at + kNodeRecord;
        for (std::size_t i = 0; i < count; ++i, entry += kGraphEntry) largest = std::max<int64_t>(largest, decode_i32(entry));
    }
    return largest + 1;
}

OCPTreeNode* MappedIndex::rebuild(uint32_t ordinal, const IndexRecord& record) {
    const unsigned char* bytes = data_ + record.offset;
    auto* node = new OCPTreeNode(decode_i32(bytes), nullptr);
    node->child_count = decode_le(bytes + kChildCountOffset, kCountWidth);
    rebuilt_[node] = Rebuilt{ordinal, record};
    return node;
}

void MappedIndex::add_children(OCPTreeNode& node) {
    Rebuilt& rebuilt = rebuilt_.at(&node);
    if (rebuilt.children_added) return;
    rebuilt.children_added = true;
    const uint32_t end = rebuilt.record.subtree_end;
    // Children follow their parent's record; each subtree ends where the next sibling begins.
    uint64_t children = 0;
    IndexRecord record;
    for (uint32_t child = rebuilt.ordinal + 1; child < end; child = record.subtree_end, ++children) {
        if (!place_of(child, record)) return;
        if (!records_trusted_) {
            const bool ascends = !node.last_child || decode_i32(data_ + record.offset) > node.last_child->label;
            if (record.subtree_end > end || !ascends) {
                set_damage(ascends ? kMisplaced : "a node's children are not in ascending label order");
                return;
            }
        }
        node.add_child_on_tail(rebuild(child, record));
    }
    if (!records_trusted_ && children != node.child_count) set_damage(kMisplaced);
}

std::size_t MappedIndex::entry_count(const OCPTreeNode& node) const {
    auto found = rebuilt_.find(&node);
    if (found == rebuilt_.end()) return 0;
    return static_cast<std::size_t>(decode_le(data_ + found->second.record.offset + kEntryCountOffset, kCountWidth));
}

MappedIndex::StoredEntries MappedIndex::stored_entries(const OCPTreeNode& node) const {
    auto found = rebuilt_.find(&node);
    if (found == rebuilt_.end() || !found->second.record.entries_ascend) return {};
    const unsigned char* record = data_ + found->second.record.offset;
    return {record + kNodeRecord, static_cast<std::size_t>(decode_le(record + kEntryCountOffset, kCountWidth))};
}

void MappedIndex::reach(OCPTree& query, OCPTree& tree) {
    omvik::walk_paired_trees(
        *query.root, *tree.root, query.label_sets, [](OCPTreeNode&, OCPTreeNode&) { return true; },
        [this](OCPTreeNode& d) { add_children(d); }, [](OCPTreeNode&) { return true; });
}

void MappedIndex::load_entries(OCPTreeNode& node) {
    auto found = rebuilt_.find(&node);
    if (found == rebuilt_.end() || found->second.entries_loaded) return;
    found->second.entries_loaded = true;
    const unsigned char* record = data_ + found->second.record.offset;
    const std::size_t count = static_cast<std::size_t>(decode_le(record + kEntryCountOffset, kCountWidth));  // parse() checked it fits the file
    const unsigned char* first = record + kNodeRecord;
    OCPTNGraphsInfos& infos = node.graphs_infos;
    // The stream reader inserts entry by entry, keeping the first entry of a
    // graph: its result is the entries in ascending graph number, the first
    // in file order of each graph. Entries as written ascend, and each is
    // then an append (or, repeating the last graph, nothing).
    std::size_t i = 0;
    for (const unsigned char* entry = first; i < count; ++i, entry += kGraphEntry) {
        const int32_t graph = decode_i32(entry);
        if (!infos.empty() && graph < infos.graph(infos.size() - 1)) break;
        infos.insert(graph, decode_le(entry + kIdWidth, kOccurrenceWidth));
    }
    if (i == count) return;
    // Out of order: the same result from a stable sort by graph number, in
    // O(n log n) where inserting one by one would move the arrays each time.
    std::vector<std::pair<int32_t, uint64_t>> entries;
    entries.reserve(count);
    for (const unsigned char* entry = first; entries.size() < count; entry += kGraphEntry)
        entries.emplace_back(decode_i32(entry), decode_le(entry + kIdWidth, kOccurrenceWidth));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    infos = OCPTNGraphsInfos();
    for (const auto& [graph, occurrences] : entries) infos.insert(graph, occurrences);
}

}  // namespace omvik
