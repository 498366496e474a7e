#pragma once
// The query's view of an index file: the file is mapped and its whole
// structure is checked, the dictionary is read, and of the path tree only
// what one query reaches is rebuilt: the children of every database node
// paired with a query node, and the graph entries of the nodes the filter
// looks at. A large index holds far more than one query needs. What it
// rebuilds is exactly what the stream operators would load from the file.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/problem.h"
#include "paths/ocp_tree.h"
#include "query/tree_matching.h"
#include "reader/label_map.h"

namespace omvik {

class MappedIndex {
public:
    MappedIndex() = default;
    ~MappedIndex();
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

    // Rebuilds the children of every node of `tree` that the tree matching
    // can pair with a node of `query`, in stored order.
    void reach(OCPTree& query, OCPTree& tree);

    // Fills the graph entries of `node`, a rebuilt node of the tree, once.
    void load_entries(OCPTreeNode& node);

    // The label paths of a loaded index: its tree's nodes below the root.
    std::size_t path_count() const { return records_.empty() ? 0 : records_.size() - 1; }

private:
    struct Record {
        std::size_t offset;    // of the node record in the mapping
        uint32_t subtree_end;  // ordinal one past the node's last descendant
    };

    Problem parse(LabelMap& labels, OCPTree& tree);
    OCPTreeNode* rebuild(uint32_t ordinal);
    void add_children(OCPTreeNode& node);

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    // What has been rebuilt of one node of the tree.
    struct Rebuilt {
        uint32_t ordinal;
        bool children_added = false;
        bool entries_loaded = false;
    };

    std::vector<Record> records_;  // every node, in stored (pre-)order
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
