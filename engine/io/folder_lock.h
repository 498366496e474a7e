#pragma once
// An advisory lock (flock) on the folder that holds a file, held while the
// object lives. A build holds it exclusively while it puts an index and its
// sidecar in place; a query holds it shared while it opens the database, the
// index and the sidecar, so that it opens a pair one build put there. Where
// the folder cannot be locked (some network file systems) nothing is held.

#include <string>

#include "engine/io/file_descriptor.h"

namespace omvik {

class FolderLock {
public:
    enum class Kind { shared, exclusive };

    FolderLock() = default;
    // Locks the folder of `file`, waiting for any holder of the other kind.
    FolderLock(const std::string& file, Kind kind);
    FolderLock(FolderLock&&) = default;
    FolderLock& operator=(FolderLock&&) = default;

private:
    FileDescriptor folder_;  // closing it releases the lock
};

}  // namespace omvik
