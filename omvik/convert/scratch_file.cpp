/*
 * Spools bytes into a temporary file with no name left in the folder. open() must succeed first,
 * since it makes the descriptor and may lower the limit to the room the folder has. write_bytes()
 * then counts each write against that limit. The first failure goes through fail() and stays, so
 * later writes are refused and error() keeps its first text.
 */
#include "omvik/convert/scratch_file.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "engine/io/fd_io.h"
#include "omvik/output/human_numbers.h"

namespace omvik {

namespace {

std::string temporary_folder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace

ScratchFile::ScratchFile(uint64_t limit) : limit_(limit), folder_(temporary_folder()) {}

ScratchFile::~ScratchFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ScratchFile::open() {
    fd_ = unnamed_temp_file(AT_FDCWD, folder_.c_str(), 0600);
    // Kernels that do not know unnamed files answer EISDIR, file systems that lack them
    // EOPNOTSUPP; other errors are reported as they are.
    if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        // A file system without unnamed files: a named one, unlinked at once.
        std::string name = folder_ + "/omvik-XXXXXX";
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ >= 0) ::unlink(name.c_str());
    }
    if (fd_ < 0) return fail(Problem::from_errno("cannot make a temporary file in " + folder_).text());
    struct statvfs folder_room;
    if (::fstatvfs(fd_, &folder_room) == 0) {
        const uint64_t unit = folder_room.f_frsize;
        // With 1,000,000 blocks, 50,000 are kept free; if 60,000 are available, the room is 10,000
        // blocks, and a larger limit_ drops to that.
        const uint64_t kept_free = folder_room.f_blocks / 20 * unit;
        const uint64_t available = folder_room.f_bavail * unit;
        const uint64_t room = available > kept_free ? available - kept_free : 0;
        if (room < limit_) {
            limit_ = room;
            bound_by_room_ = true;
        }
    }
    return true;
}

bool ScratchFile::write_bytes(const char* data, std::size_t size) {
    if (failed_) return false;
    // Subtracting cannot wrap, as written_ never passes limit_; adding size to written_ could.
    if (size > limit_ - written_)
        return fail(bound_by_room_ ? "it would leave less than a twentieth of " + folder_ +
                                         " free (TMPDIR names another folder)"
                                   : "it passes " + megabytes(limit_) + ", the most kept of it");
    written_ += size;
    const Problem written = write_all(fd_, data, size, "cannot write a temporary file in " + folder_);
    return written ? fail(written.text()) : true;
}

// Take the path before release(), which sets fd_ to -1.
std::string ScratchFile::path() const { return "/proc/self/fd/" + std::to_string(fd_); }

int ScratchFile::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool ScratchFile::fail(const std::string& what) {
    failed_ = true;
    if (error_.empty()) error_ = what;
    return false;
}

}  // namespace omvik
