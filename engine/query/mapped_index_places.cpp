/*
 * Two ways in, by path or with a file the caller has mapped, meet in one parse that reads the
 * dictionary, checks the root's place and leaves the root as the one rebuilt node. The checks form
 * a chain in which the first damage found skips the rest and is returned.
 */
#include <cstdint>
#include <string>
#include <utility>

#include "engine/indexing/index_format.h"
#include "engine/query/mapped_index.h"

// The load of an index whose record places a sidecar gives: omvik's alone,
// apart from the whole load so that the console does not carry it.

namespace omvik {

namespace {

constexpr const char* kDictionaryEnd = "its dictionary does not end where its tree begins";

}  // namespace

using namespace index_format;

MappedIndex::Loaded MappedIndex::load(const std::string& path, LabelMap& labels, OCPTree& tree, RecordPlaces records) {
    return parse_placed(settle(file_.open(path, false)), labels, tree, std::move(records));
}

MappedIndex::Loaded MappedIndex::load_mapped(MappedFile file, LabelMap& labels, OCPTree& tree, RecordPlaces records) {
    file_ = std::move(file);
    // The file is mapped already, so settle gets the result a successful open would have given.
    return parse_placed(settle({MappedFile::Outcome::mapped, {}}), labels, tree, std::move(records));
}

MappedIndex::Loaded MappedIndex::parse_placed(Loaded mapped, LabelMap& labels, OCPTree& tree, RecordPlaces records) {
    if (mapped.outcome != Outcome::loaded) return mapped;
    records_ = std::move(records);
    records_trusted_ = false;
    std::size_t at = 0;
    Problem damage = parse_dictionary(labels, tree, at);
    IndexRecord root;
    if (!damage && records_.size() == 0) damage = Problem{kDictionaryEnd, {}};
    if (!damage && !records_.get(0, root)) damage = Problem{kBlockDamaged, {}};
    // The tree starts at the byte where the dictionary stopped: if `at` is 120, the root's offset
    // must be 120.
    if (!damage && root.offset != at) damage = Problem{kDictionaryEnd, {}};
    // The root's subtree takes in every record: with 5 records, ordinals 0 to 4, its end is 5.
    if (!damage && (records_.size() > UINT32_MAX || root.subtree_end != records_.size())) damage = Problem{kMisplaced, {}};
    if (!damage && !place_of(0, root)) damage = damage_;
    if (damage) return {Outcome::damaged, damage};
    tree.root->label = decode_i32(data_ + root.offset);
    tree.root->child_count = decode_le(data_ + root.offset + kChildCountOffset, kCountWidth);
    rebuilt_[tree.root] = Rebuilt{0, root};
    return {Outcome::loaded, {}};
}

}  // namespace omvik
