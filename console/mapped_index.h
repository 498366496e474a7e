#pragma once
// The query's view of an index file: the file is mapped, its whole structure
// is checked, the dictionary is read and the path tree is rebuilt without its
// graph entries. Entries are read from the mapping only for the nodes the
// tree matching asks about, since a large index holds far more entries than
// one query needs. What it loads is what the stream operators would load
// from a whole file.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "label_map.h"
#include "ocp_tree.h"
#include "tree_matching.h"

class MappedIndex {
public:
    MappedIndex() = default;
    ~MappedIndex();
    MappedIndex(const MappedIndex&) = delete;
    MappedIndex& operator=(const MappedIndex&) = delete;

    enum class Outcome { loaded, cannot_open, damaged };

    // Maps `path` and fills `labels` and the skeleton of `tree`. On
    // `damaged` (the file does not hold a whole, well-formed index) or
    // `cannot_open`, `problem` says why and nothing may be answered from it.
    Outcome load(const std::string& path, LabelMap& labels, OCPTree& tree, std::string& problem);

    // Fills the graph entries of `node`, a node of the loaded tree, once.
    void load_entries(OCPTreeNode& node);

private:
    struct EntrySpan {
        std::size_t offset;  // of the first entry in the mapping
        uint64_t count;
        bool loaded;
    };

    bool parse(LabelMap& labels, OCPTree& tree, std::string& problem);

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::unordered_map<const OCPTreeNode*, EntrySpan> spans_;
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
