#pragma once
// Writes a file so that no partial file ever stands under its name: the
// bytes go to a temporary file created exclusively in the same folder, with
// the permissions of an ordinary new file, which is renamed onto the path
// once complete. On any failure the temporary file is removed and whatever
// stood under the path is left untouched.

#include <functional>
#include <string>

#include "output_buffer.h"

class ReplacingFile final : public ByteTarget {
public:
    explicit ReplacingFile(std::string path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file. False on failure, with error() set.
    bool open();
    bool write_bytes(const char* data, std::size_t size) override;
    // Closes the temporary file and renames it onto the path.
    bool commit();

    // What went wrong, for a message, e.g. "cannot create a temporary file (Permission denied)".
    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);

    std::string path_;
    std::string temp_path_;
    int fd_ = -1;
    std::string error_;
};

// Writes `path` through a ReplacingFile, filling it with `write` through a
// buffer. Returns an empty string on success, else what went wrong.
std::string write_replacing(const std::string& path, const std::function<void(OutputBuffer&)>& write);
