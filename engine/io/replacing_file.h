#pragma once
// Writes a file so that no partial file ever stands under its name. The
// bytes go to an unnamed file in the target's folder (O_TMPFILE), with the
// permissions of an ordinary new file; once complete it is flushed to disk,
// linked under a short temporary name `.omvik-XXXXXX` in the same folder and
// renamed onto the target, and the folder is flushed. A write killed midway
// leaves nothing behind. Where the folder cannot hold an unnamed file (or
// /proc, through which it is linked, is missing) a named temporary file
// `.omvik-XXXXXX` is created in the folder instead. Either way the temporary
// name is of fixed length, so any target whose own name is valid can be
// written. On any failure the temporary name is removed and whatever stood
// under the path is left untouched. The temporary file is locked (flock)
// from its creation until it has been renamed, so that a temporary name a
// killed writer left is told from a live one (clear_abandoned_temporaries).

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "engine/io/output_buffer.h"
#include "engine/io/problem.h"

namespace omvik {

struct ReplaceOptions {
    // The file and then its folder are flushed to disk (fsync), so that the
    // new file is surely there once the rename has succeeded. Without it the
    // file is replaced the same way but left to the system to write out.
    bool durable = true;
    // Before anything is created the path is examined (lstat): a regular
    // file, a symbolic link (dangling or not; the link itself is replaced,
    // what it names is never opened) or no entry may be replaced; any other
    // entry is never opened and the write fails with "not a regular file".
    bool regular_target_only = false;
    // Always writes through a named temporary file, for tests of that path.
    bool named_temporary = false;
    // Called with the complete temporary file's descriptor (open for reading
    // too) just before it is renamed onto the path: a problem abandons the write. What describes the
    // new file can stand before the file itself does.
    std::function<omvik::Problem(int fd)> before_rename;
};

class ReplacingFile final : public ByteTarget {
public:
    using Options = ReplaceOptions;

    explicit ReplacingFile(std::string path, Options options = Options());
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Examines the path when asked to and creates the temporary file. False
    // on failure, with problem() set.
    bool open();
    bool write_bytes(const char* data, std::size_t size) override;
    // Writes `size` bytes at `offset` of the temporary file (pwrite), leaving
    // where write_bytes goes on as it is. Several threads may call it at once,
    // each for bytes of its own; the first failure is the one kept.
    bool write_at(const char* data, std::size_t size, uint64_t offset);
    // When durable: starts writing [offset, offset + size) of the temporary
    // file out to disk without waiting (sync_file_range), so that commit has
    // less to wait for. Any failure is left for commit's flush to find.
    void start_writeback(uint64_t offset, uint64_t size);
    // Flushes and names the temporary file and renames it onto the path.
    bool commit();

    // What went wrong, e.g. "cannot create a temporary file beside it"
    // with "Permission denied", or "not a regular file".
    const omvik::Problem& problem() const { return problem_; }

private:
    bool fail(const std::string& what);
    // Records the failure, then removes the temporary file and its name.
    bool abandon(const std::string& what);
    bool open_unnamed();
    bool open_named();
    bool link_unnamed();

    std::string path_;
    Options options_;
    std::string base_;       // the target's name within its folder
    int folder_fd_ = -1;     // the target's folder
    int fd_ = -1;            // the temporary file
    bool unnamed_ = false;   // whether fd_ is an unnamed file
    std::string temp_name_;  // a temporary name in the folder, while one exists
    omvik::Problem problem_;
    std::mutex failing_;  // write_at's failures, from any thread
};

// Hands the bytes it is given to consecutive places of a ReplacingFile by
// positioned writes, from an offset that can be moved: one per thread, each
// filling places of its own.
class PlacedTarget final : public ByteTarget {
public:
    PlacedTarget(ReplacingFile& file, uint64_t offset) : file_(file), offset_(offset) {}
    bool write_bytes(const char* data, std::size_t size) override {
        if (!file_.write_at(data, size, offset_)) return false;
        offset_ += size;
        return true;
    }
    // Where the next bytes go; a buffer over this target is flushed first.
    void move_to(uint64_t offset) { offset_ = offset; }
    uint64_t offset() const { return offset_; }

private:
    ReplacingFile& file_;
    uint64_t offset_;
};

// Removes the temporary names in `folder` that writers killed between
// naming and renaming left: a regular file of the temporary form that no
// process holds locked and that is not new (a named temporary is created an
// instant before it is locked). Reads the whole folder; any failure leaves
// the name there.
void clear_abandoned_temporaries(const std::string& folder);

// Writes `path` through a ReplacingFile, filling it with `write` through a
// buffer. What went wrong, or no problem.
omvik::Problem write_replacing(const std::string& path, const std::function<void(OutputBuffer&)>& write,
                            ReplaceOptions options = ReplaceOptions());

}  // namespace omvik
