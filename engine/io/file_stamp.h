#pragma once
// What tells one version of a file from another: its size and modification
// time, as a sidecar, a manifest and a build record them.

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace omvik {

struct FileStamp {
    uint64_t size = 0;
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;

    bool operator==(const FileStamp& other) const {
        return size == other.size && seconds == other.seconds && nanoseconds == other.nanoseconds;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of what `info` describes, whatever kind of file it is.
FileStamp stamp_from_info(const struct stat& info);

// The stamp of `path` as it stands; false when it cannot be examined or is
// not a regular file.
bool stamp_of(const std::string& path, FileStamp& stamp);
// The same of the file open on `fd`.
bool stamp_of_open(int fd, FileStamp& stamp);
// The stamp of `path` whatever kind of file it is; false, with errno set,
// when it cannot be examined.
bool stamp_of_any(const std::string& path, FileStamp& stamp);

// Whether a file stamped `found` now is the one stamped `recorded`: the same
// stamp, or the same size and second where the file's time has no fraction
// (a copy through a tool or file system that keeps whole seconds).
bool stamp_matches(const FileStamp& found, const FileStamp& recorded);

// Whether the file stamped `a` was last modified before the one stamped `b`,
// to the nanosecond.
bool modified_before(const FileStamp& a, const FileStamp& b);

}  // namespace omvik
