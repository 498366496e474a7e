/*
 * Loads the index that lies beside a database and sorts the result into a kind. The loader's
 * outcome decides first; only an index that loaded is then compared with the database by
 * modification time.
 */
#include "index_state.h"

#include <sys/stat.h>

#include <utility>

namespace omvik {

namespace {

// Equal times give false, so an index stamped at the same instant as its database stays fresh.
bool modified_after(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec > b.st_mtim.tv_sec ||
           (a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec > b.st_mtim.tv_nsec);
}

}  // namespace

const char* state_name(IndexState::Kind kind) {
    switch (kind) {
        case IndexState::Kind::fresh: return "fresh";
        case IndexState::Kind::stale: return "stale";
        case IndexState::Kind::missing: return "missing";
        case IndexState::Kind::damaged: return "damaged";
        case IndexState::Kind::unreadable: return "unreadable";
    }
    return "missing";
}

IndexState load_index(const std::string& db_file, MappedIndex& index, LabelMap& labels, OCPTree& tree,
                      RecordPlaces* records) {
    IndexState state;
    const std::string index_file = db_file + ".index";
    // The caller's records are given up with std::move, so they must not be relied on after the
    // call.
    const MappedIndex::Loaded loaded =
        records ? index.load(index_file, labels, tree, std::move(*records)) : index.load(index_file, labels, tree);
    state.reason = loaded.problem.text();
    switch (loaded.outcome) {
        case MappedIndex::Outcome::missing: state.kind = IndexState::Kind::missing; return state;
        case MappedIndex::Outcome::cannot_read: state.kind = IndexState::Kind::unreadable; return state;
        case MappedIndex::Outcome::damaged: state.kind = IndexState::Kind::damaged; break;
        case MappedIndex::Outcome::loaded: state.kind = IndexState::Kind::fresh; break;
    }
    struct stat index_info, db_info;
    // Taken for a damaged index too; missing and unreadable ones have returned above with 0 bytes.
    if (::stat(index_file.c_str(), &index_info) == 0) state.bytes = static_cast<uint64_t>(index_info.st_size);
    if (state.kind == IndexState::Kind::damaged) return state;
    // Only a damaged or unreadable index keeps the loader's words.
    state.reason.clear();
    state.paths = index.path_count();
    if (::stat(db_file.c_str(), &db_info) == 0 && modified_after(db_info, index_info)) state.kind = IndexState::Kind::stale;
    return state;
}

}  // namespace omvik
