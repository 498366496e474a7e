#pragma once
// The query's view of an index file: the file is mapped and its whole
// structure is checked, the dictionary is read, and of the path tree only
// what one query reaches is rebuilt: the children of every database node
// paired with a query node, and the graph entries of the nodes the filter
// looks at. A large index holds far more than one query needs. What it
// rebuilds is exactly what the stream operators would load from the file.
//
// Given where every record lies (an index's sidecar keeps it), the load
// reads the dictionary alone, and each record is checked against the bytes
// that hold it when it is first read: a damaged one is said by damage()
// and the query it was read for must not be answered.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/indexing/index_format.h"
#include "engine/indexing/record_places.h"
#include "engine/io/mapped_file.h"
#include "engine/io/problem.h"
#include "engine/paths/ocp_tree.h"
#include "engine/query/tree_matching.h"
#include "engine/reader/label_map.h"

namespace omvik {

class MappedIndex {
public:
    MappedIndex() = default;
    MappedIndex(const MappedIndex&) = delete;
    MappedIndex& operator=(const MappedIndex&) = delete;

    // `missing`: no such file, or a name that is not a regular file;
    // `cannot_read`: a regular file that cannot be opened, mapped or read.
    enum class Outcome { loaded, missing, cannot_read, damaged };

    struct Loaded {
        Outcome outcome;
        Problem problem;  // why, unless loaded
    };

    // Maps `path`, checks it, fills `labels` (empty beforehand) and gives
    // `tree` the stored root. On `damaged` (the file does not hold a whole,
    // well-formed index: among other things each label text and id appears
    // once in the dictionary, and siblings strictly ascend in label),
    // `missing` or `cannot_read`, the problem says why and nothing may be
    // answered from it.
    Loaded load(const std::string& path, LabelMap& labels, OCPTree& tree);
    // The same, knowing where every record lies: only the dictionary and the
    // root are read now; each record is checked against its place when the
    // query first reaches it.
    Loaded load(const std::string& path, LabelMap& labels, OCPTree& tree, RecordPlaces records);
    // The same two over `file`, the index mapped by the caller (whole, for
    // the first): what is read is that file, whatever has been renamed over
    // its name since.
    Loaded load_mapped(MappedFile file, LabelMap& labels, OCPTree& tree);
    Loaded load_mapped(MappedFile file, LabelMap& labels, OCPTree& tree, RecordPlaces records);

    // Every record of a loaded index, each entry list read to tell whether
    // it ascends: what a sidecar keeps.
    std::vector<IndexRecord> records_read_whole() const;

    // How many graphs a loaded index was built from: one more than the
    // largest graph number under the root's children (every graph holds a
    // node, so an entry under its label). Reads every such entry.
    int64_t graphs_indexed() const;

    // Why a record read since the load does not hold what its place says;
    // empty while every one did.
    const Problem& damage() const { return damage_; }

    // Rebuilds the children of every node of `tree` that the tree matching
    // can pair with a node of `query`, in stored order.
    void reach(OCPTree& query, OCPTree& tree);

    // Fills the graph entries of `node`, a rebuilt node of the tree, once.
    void load_entries(OCPTreeNode& node);

    // Of a rebuilt node: how many graph entries it has, and those entries as
    // they lie in the file where they are known to ascend (so that they can
    // be searched in place; the first entry of a graph counts); otherwise
    // null, and load_entries gives them.
    std::size_t entry_count(const OCPTreeNode& node) const;
    struct StoredEntries {
        const unsigned char* first = nullptr;
        std::size_t entries = 0;

        std::size_t size() const { return entries; }
        int32_t graph(std::size_t i) const { return index_format::decode_i32(first + i * index_format::kGraphEntry); }
        uint64_t count(std::size_t i) const {
            return index_format::decode_le(first + i * index_format::kGraphEntry + index_format::kIdWidth,
                                           index_format::kOccurrenceWidth);
        }
    };
    StoredEntries stored_entries(const OCPTreeNode& node) const;

    // The index's bytes as mapped, and the sidecar's record table's, if any.
    const MappedFile& mapping() const { return file_; }
    const MappedFile& record_mapping() const { return records_.mapping(); }

    // The label paths of a loaded index: its tree's nodes below the root.
    std::size_t path_count() const { return records_.size() == 0 ? 0 : records_.size() - 1; }

private:
    Loaded settle(const MappedFile::Opened& opened);
    Loaded parse_whole(Loaded mapped, LabelMap& labels, OCPTree& tree);
    Loaded parse_placed(Loaded mapped, LabelMap& labels, OCPTree& tree, RecordPlaces records);
    Problem parse(LabelMap& labels, OCPTree& tree);
    // The dictionary and the reserved word; `at` ends past them.
    Problem parse_dictionary(LabelMap& labels, OCPTree& tree, std::size_t& at);
    // The place of record `ordinal` as a sidecar gives it, once it is found
    // to hold a whole record of as many entries as its room has; false, the
    // damage said, otherwise.
    bool place_of(uint32_t ordinal, IndexRecord& record);
    OCPTreeNode* rebuild(uint32_t ordinal, const IndexRecord& record);
    void add_children(OCPTreeNode& node);
    void set_damage(const char* why);

    // Why a record placed by a sidecar cannot be read.
    static constexpr const char* kMisplaced = "a record does not lie where the index's sidecar says";
    static constexpr const char* kBlockDamaged = "a block of the index's sidecar does not match its checksum";

    MappedFile file_;
    const unsigned char* data_ = nullptr;  // of file_
    std::size_t size_ = 0;
    // What has been rebuilt of one node of the tree.
    struct Rebuilt {
        uint32_t ordinal;
        IndexRecord record;
        bool children_added = false;
        bool entries_loaded = false;
    };

    RecordPlaces records_;
    // Records come from a sidecar: each is checked when first read.
    bool records_trusted_ = true;
    Problem damage_;
    std::unordered_map<const OCPTreeNode*, Rebuilt> rebuilt_;
};

// Reads the entries of each database node from the mapping just before the
// wrapped listener looks at them.
class EntryLoadingListener final : public OCPTreeMatchingListener {
public:
    EntryLoadingListener(MappedIndex& index, OCPTreeMatchingListener& inner) : index_(index), inner_(inner) {}

    bool matched_nodes(OCPTreeNode& query_node, OCPTreeNode& database_node) override {
        index_.load_entries(database_node);
        return inner_.matched_nodes(query_node, database_node);
    }
    bool unmatched_node(OCPTreeNode& query_node) override { return inner_.unmatched_node(query_node); }

private:
    MappedIndex& index_;
    OCPTreeMatchingListener& inner_;
};

}  // namespace omvik
