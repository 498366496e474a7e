/*
 * Gives a descriptor one owner at a time: moving hands it on, copying is ruled out, and the
 * destructor closes what is left.
 */
#pragma once
// A file descriptor that closes when the object goes; -1 holds none.

#include <unistd.h>

#include <utility>

namespace omvik {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // The old descriptor goes to `other` and closes when that object does, not at the assignment.
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace omvik
