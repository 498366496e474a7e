/*
 * Judges whether an index can serve queries by opening it and its database, mapping and parsing
 * the index, then comparing the two files' modification times. IndexFiles::open must run before
 * load_index, which works from the descriptors, stamps and failures kept there. Failures to open,
 * map or parse each settle the state early, so the age test is reached only by an index that
 * loaded.
 */
#include "engine/query/index_state.h"

#include <utility>

#include "engine/io/mapping_guard.h"

namespace omvik {

namespace {

// An open regular file, or none with `failure` saying why.
FileDescriptor open_file(const std::string& path, InputFailure& failure, FileStamp& stamp) {
    FileDescriptor fd(open_regular_file(path, failure));
    // An open descriptor thus comes with a filled stamp; a file that cannot be stamped counts as
    // not opened.
    if (fd.is_open() && !stamp_of_open(fd.get(), stamp)) {
        failure = {InputFailure::Kind::unreadable, "cannot examine it"};
        return {};
    }
    return fd;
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

bool IndexFiles::open(const std::string& db_file) {
    index_file = db_file + ".index";
    index = open_file(index_file, index_failure, index_stamp);
    database = open_file(db_file, database_failure, database_stamp);
    return database.is_open();
}

IndexState load_index(const IndexFiles& files, MappedIndex& index, LabelMap& labels, OCPTree& tree, RecordPlaces* records) {
    IndexState state;
    if (!files.index.is_open()) {
        // Every failure kind except unreadable counts as missing.
        const bool missing = files.index_failure.kind != InputFailure::Kind::unreadable;
        state.kind = missing ? IndexState::Kind::missing : IndexState::Kind::unreadable;
        state.reason = files.index_failure.detail;
        return state;
    }
    MappedFile file;
    const MappedFile::Opened mapped = file.map(files.index.get(), !records);
    if (mapped.outcome != MappedFile::Outcome::mapped) {
        state.kind = IndexState::Kind::unreadable;
        state.reason = mapped.problem.text();
        return state;
    }
    // The guard comes before the load, which reads these bytes, and before `file` is moved away.
    guard_mapping(file.data(), file.size(), files.index_file, "the index changed under the query");
    const MappedIndex::Loaded loaded = records ? index.load_mapped(std::move(file), labels, tree, std::move(*records))
                                               : index.load_mapped(std::move(file), labels, tree);
    state.reason = loaded.problem.text();
    switch (loaded.outcome) {
        case MappedIndex::Outcome::missing: state.kind = IndexState::Kind::missing; return state;
        case MappedIndex::Outcome::cannot_read: state.kind = IndexState::Kind::unreadable; return state;
        // Damage still reports the file's size, unlike the two cases above, which leave bytes at
        // 0.
        case MappedIndex::Outcome::damaged: state.kind = IndexState::Kind::damaged; break;
        case MappedIndex::Outcome::loaded: state.kind = IndexState::Kind::fresh; break;
    }
    state.bytes = files.index_stamp.size;
    if (state.kind == IndexState::Kind::damaged) return state;
    state.reason.clear();
    state.paths = index.path_count();
    // A database stamped 100 s 5 ns against an index at 100 s 5 ns is stale; at 100 s 4 ns it is
    // fresh. Without an open database the index stays fresh.
    if (files.database.is_open() && !modified_before(files.database_stamp, files.index_stamp)) state.kind = IndexState::Kind::stale;
    return state;
}

IndexState load_index(const std::string& db_file, MappedIndex& index, LabelMap& labels, OCPTree& tree) {
    IndexFiles files;
    // The result can be ignored: load_index reports an unopened index itself.
    files.open(db_file);
    return load_index(files, index, labels, tree);
}

}  // namespace omvik
