/*
 * Turns stat results into size and modification time, and compares such stamps. stamp_of and
 * stamp_of_open share stamp_from, which refuses all but regular files, while stamp_of_any skips
 * that test.
 */
#include "engine/io/file_stamp.h"

#include <sys/stat.h>

namespace omvik {

namespace {

bool stamp_from(const struct stat& info, FileStamp& stamp) {
    // `stamp` keeps its old value on refusal.
    if (!S_ISREG(info.st_mode)) return false;
    stamp = stamp_from_info(info);
    return true;
}

}  // namespace

FileStamp stamp_from_info(const struct stat& info) {
    FileStamp stamp;
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.seconds = info.st_mtim.tv_sec;
    stamp.nanoseconds = static_cast<uint32_t>(info.st_mtim.tv_nsec);
    return stamp;
}

bool stamp_of(const std::string& path, FileStamp& stamp) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && stamp_from(info, stamp);
}

bool stamp_of_open(int fd, FileStamp& stamp) {
    struct stat info;
    return ::fstat(fd, &info) == 0 && stamp_from(info, stamp);
}

bool stamp_of_any(const std::string& path, FileStamp& stamp) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    stamp = stamp_from_info(info);
    return true;
}

bool modified_before(const FileStamp& a, const FileStamp& b) {
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.nanoseconds < b.nanoseconds);
}

bool stamp_matches(const FileStamp& found, const FileStamp& recorded) {
    // Not symmetric: found 5 s + 0 ns matches recorded 5 s + 700 ns at equal size, but found 5 s +
    // 700 ns does not match recorded 5 s + 0 ns.
    return found == recorded || (found.nanoseconds == 0 && found.size == recorded.size && found.seconds == recorded.seconds);
}

}  // namespace omvik
