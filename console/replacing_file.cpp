/*
 * Carries output from open() through write_bytes() to commit(), in that order; write_replacing()
 * runs the whole sequence. fd_ and temp_path_ record what is still to be undone, and the
 * destructor closes and unlinks whatever they hold, so an early return needs no cleanup of its
 * own.
 */
#include "replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
}

bool ReplacingFile::fail(const std::string& what) {
    // Call this straight after the failed system call, before another one changes errno.
    error_ = what + " (" + std::strerror(errno) + ")";
    return false;
}

bool ReplacingFile::open() {
    // A unique name beside the target; O_EXCL refuses any name already taken.
    static unsigned attempt_counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned salt = static_cast<unsigned>(::getpid()) * 2654435761u ^
                        static_cast<unsigned>(std::time(nullptr)) ^ (++attempt_counter * 40503u);
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp%08x", salt);
        std::string candidate = path_ + suffix;
        // Mode 0666 lets the umask give the permissions of an ordinary new file.
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_path_ = candidate;
            return true;
        }
        // Another name helps only when this one was taken; other errors end the attempts.
        if (errno != EEXIST) break;
    }
    return fail("cannot create a temporary file beside it");
}

bool ReplacingFile::write_bytes(const char* data, std::size_t size) {
    if (fd_ < 0) return false;
    while (size > 0) {
        ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write it");
        }
        // A write may take fewer bytes than asked: after 60 of 100, the loop goes on with the last
        // 40.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ReplacingFile::commit() {
    if (fd_ < 0) return false;
    int fd = fd_;
    // Given up before the close, so that the destructor does not close the same number again if
    // the close fails.
    fd_ = -1;
    if (::close(fd) != 0) return fail("cannot write it");
    if (::rename(temp_path_.c_str(), path_.c_str()) != 0) return fail("cannot rename the temporary file onto it");
    // The temporary name is gone after the rename; an empty path keeps the destructor from
    // unlinking it.
    temp_path_.clear();
    return true;
}

std::string write_replacing(const std::string& path, const std::function<void(OutputBuffer&)>& write) {
    ReplacingFile file(path);
    if (!file.open()) return file.error();
    bool written;
    {
        OutputBuffer buffer(file);
        write(buffer);
        written = buffer.flush();
    }
    // An empty string means success to the caller, so a failure without a recorded reason gets a
    // text here.
    if (!written) return file.error().empty() ? "cannot write it" : file.error();
    if (!file.commit()) return file.error();
    return {};
}
