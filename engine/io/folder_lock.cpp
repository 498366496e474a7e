/*
 * Opens the folder that holds a file and waits for a flock on it, keeping the descriptor only once
 * the lock is granted.
 */
#include "engine/io/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <filesystem>

namespace omvik {

FolderLock::FolderLock(const std::string& file, Kind kind) {
    std::string folder = std::filesystem::path(file).parent_path().string();
    // A bare name such as "a.idx" has no parent path, so the current folder is locked.
    if (folder.empty()) folder = ".";
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.is_open()) return;
    int locked;
    do locked = ::flock(fd.get(), kind == Kind::shared ? LOCK_SH : LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked == 0) folder_ = std::move(fd);
}

}  // namespace omvik
