#pragma once
// Whether a database's index can answer queries: present, whole, and not
// older than the database.

#include <cstdint>
#include <string>
#include <vector>

#include "paths/ocp_tree.h"
#include "query/mapped_index.h"
#include "reader/label_map.h"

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

// Loads `db_file`'s index into `index`, `labels` and `tree` and says how it
// stands. Stale: the database was modified after the index, to the
// nanosecond (a copy made without keeping times looks stale). Given where
// its records lie (`records`, from its sidecar), only its dictionary is read
// now and each record is checked as it is first read.
IndexState load_index(const std::string& db_file, MappedIndex& index, LabelMap& labels, OCPTree& tree,
                      RecordPlaces* records = nullptr);

}  // namespace omvik
