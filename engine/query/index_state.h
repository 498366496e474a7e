#pragma once
// Whether a database's index can answer queries: present, whole, and older
// than the database.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/file_descriptor.h"
#include "engine/io/file_stamp.h"
#include "engine/io/input_file.h"
#include "engine/paths/ocp_tree.h"
#include "engine/query/mapped_index.h"
#include "engine/reader/label_map.h"

namespace omvik {

struct IndexState {
    enum class Kind { fresh, stale, missing, damaged, unreadable };
    Kind kind = Kind::missing;
    std::string reason;  // for damaged and unreadable; the system's words otherwise empty
    uint64_t bytes = 0;
    uint64_t paths = 0;
};

// "fresh", "stale", "missing", "damaged", "unreadable".
const char* state_name(IndexState::Kind kind);

// A database's index and the database, each opened once, the index first,
// and stamped through those descriptors: everything read of them afterwards
// is of these very files. A database renamed over its name after the index
// was opened is then newer than that index and reads as stale, so an answer
// never mixes two versions.
struct IndexFiles {
    std::string index_file;
    FileDescriptor index, database;
    InputFailure index_failure, database_failure;  // why one did not open
    FileStamp index_stamp, database_stamp;

    // False when the database cannot be opened (`database_failure` says
    // why); an index that cannot be opened is said by load_index.
    bool open(const std::string& db_file);
};

// Loads the index of `files` into `index`, `labels` and `tree` and says how
// it stands. Stale: the database's modification time is not earlier than
// the index's, to the nanosecond. Equal times are stale too: with times in
// whole seconds an edit in the second of the build cannot be told from none,
// and a rebuild is cheaper than a wrong answer (a copy that keeps times keeps
// the database older). Given where its records lie (`records`, from its
// sidecar), only its dictionary is read now and each record is checked as it
// is first read. The mapping is guarded (mapping_guard.h) from the start.
IndexState load_index(const IndexFiles& files, MappedIndex& index, LabelMap& labels, OCPTree& tree,
                      RecordPlaces* records = nullptr);
// The same, opening `db_file` and its index first.
IndexState load_index(const std::string& db_file, MappedIndex& index, LabelMap& labels, OCPTree& tree);

}  // namespace omvik
