#pragma once
// An unnamed temporary file, for bytes that must be read back as a file
// (standard input's queries, a decompressed database): made in $TMPDIR, or
// /tmp when TMPDIR is unset or empty, and gone with its descriptor.
// Its size is bounded, so that no input can fill the temporary folder.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/output_buffer.h"

namespace omvik {

class ScratchFile final : public ByteTarget {
public:
    // Takes at most `limit` bytes, and never so many that less than a
    // twentieth of the folder's file system would be left free.
    explicit ScratchFile(uint64_t limit);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Makes the file; false with error() saying why.
    bool open();

    // Appends, retrying interrupted and partial writes; false once a write
    // failed or would pass the bound, with error() saying which.
    bool write_bytes(const char* data, std::size_t size) override;

    // "/proc/self/fd/N", by which the file opens again from its start.
    std::string path() const;
    // The descriptor, which the caller now closes; -1 before open().
    int release();

    // e.g. "cannot make a temporary file in /tmp (Permission denied)", "it
    // passes 268.4 MB, the most kept of it", "it would leave less than a
    // twentieth of /tmp free (TMPDIR names another folder)".
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);

    uint64_t limit_;
    bool bound_by_room_ = false;  // the folder's free space, not the caller, sets limit_
    uint64_t written_ = 0;
    std::string folder_;
    int fd_ = -1;
    bool failed_ = false;
    std::string error_;
};

}  // namespace omvik
