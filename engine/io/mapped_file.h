#pragma once
// A regular file mapped read-only, unmapped when the object goes. Pages are
// read in as they are touched unless the whole file is asked for at once.

#include <cstddef>
#include <string>

#include "engine/io/problem.h"

namespace omvik {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // `missing`: no such file, or a name that is not a regular file;
    // `cannot_read`: a regular file that cannot be opened, examined or mapped.
    enum class Outcome { mapped, missing, cannot_read };
    struct Opened {
        Outcome outcome;
        Problem problem;  // why, unless mapped
    };

    // Maps `path` in place of what this held; `whole` reads every page now.
    Opened open(const std::string& path, bool whole);
    // Maps the regular file open on `fd` (which stays the caller's) likewise.
    Opened map(int fd, bool whole);

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void release();

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace omvik
