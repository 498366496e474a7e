#pragma once
// The sidecar of an index, `DB.index.omvik`: where each graph of the
// database begins and where each record of the index lies, so that a query
// reads only the records and graphs it needs. It names the exact database
// and index it describes by their sizes and modification times, and a
// checksum of its own bytes tells a damaged one. The consoles never read it.
//
// Layout, little-endian: the magic "OMVKSIDE", a version (4); for the
// database, the index and an earlier index a size (8), seconds (8) and
// nanoseconds (4) of modification; the graph count (8) and a checksum (8)
// per block of the graph offsets; the record count (8) and a checksum (8)
// per block of the record table; a checksum (8) of all before; then the
// tables themselves: each graph's byte offset (8), and the record table (see
// record_places.h). Their blocks are checked as a query reads them.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/indexing/record_places.h"
#include "engine/io/file_stamp.h"
#include "engine/io/problem.h"
#include "engine/query/graph_places.h"
#include "engine/query/mapped_index.h"

namespace omvik {

struct IndexSidecar {
    FileStamp database, index;
    // The index a rebuild replaced, when its bytes are the new index's (a
    // rebuild of unchanged data); size 0 when none. The sidecar stands before
    // the new index does, and answers for either.
    FileStamp earlier_index;
    GraphPlaces graph_offsets;  // its table lies in the mapping `records` holds
    RecordPlaces records;
};

// Whether the index stamped `found` is one that `sidecar` describes.
bool describes_index(const IndexSidecar& sidecar, const FileStamp& found);

// `DB.index.omvik` beside `DB.index`.
std::string sidecar_file(const std::string& db_file);

// Gives `sidecar` what it keeps of an index just written and of its
// database: the index, open on `index_fd`, is read whole for its records and
// the database, open on `db_fd`, scanned for its graphs' offsets.
Problem find_sidecar_places(IndexSidecar& sidecar, int db_fd, int index_fd);
// Writes the sidecar of `db_file`'s index from `known`: the database's stamp
// (taken before it was read, so that a database changed during the build
// leaves a stale sidecar), every graph's offset and every record of the
// index. The index is stamped through `index_fd`, which may be a temporary
// about to be renamed onto `db_file`'s index: an index standing there now
// with the same bytes is the sidecar's earlier index.
Problem write_index_sidecar(const std::string& db_file, IndexSidecar known, int index_fd);

enum class SidecarOutcome { loaded, missing, cannot_read, damaged };

struct SidecarRead {
    SidecarOutcome outcome;
    Problem problem;  // why, unless loaded
};

// Maps the sidecar at `path` and checks all but its record table, whose
// blocks are checked as they are read.
SidecarRead read_index_sidecar(const std::string& path, IndexSidecar& sidecar);
// The same of `file`, the sidecar mapped by the caller.
SidecarRead read_index_sidecar(MappedFile file, IndexSidecar& sidecar);

// Whether `db_file`'s sidecar describes the database and its index as they
// stand, every field compared with what the files hold now; `index` is that
// index, loaded whole.
struct SidecarCheck {
    enum class State { fresh, missing, unreadable, damaged, stale } state;
    std::string reason;
};
SidecarCheck check_index_sidecar(const std::string& db_file, const MappedIndex& index);
// "fresh", "missing", "unreadable", "damaged", "stale".
const char* sidecar_state_name(SidecarCheck::State state);

// The bytes of `sidecar` as written, checksums included; empty when a
// block of its records does not match its checksum.
std::string sidecar_bytes(const IndexSidecar& sidecar);

}  // namespace omvik
