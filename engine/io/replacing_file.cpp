#include "engine/io/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "engine/io/fd_io.h"
#include "engine/io/file_stamp.h"

namespace omvik {

namespace {

// Attempts at a fresh temporary name before giving up.
constexpr int kNameAttempts = 100;

constexpr char kTempPrefix[] = ".omvik-";
constexpr std::size_t kTempLetters = 6;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// An unlocked temporary older than this is one a killed writer left.
constexpr time_t kAbandonedAfterSeconds = 60;

bool is_temp_name(std::string_view name) {
    const std::string_view prefix = kTempPrefix;
    return name.size() == prefix.size() + kTempLetters && name.substr(0, prefix.size()) == prefix &&
           name.find_first_not_of(kAlphabet, prefix.size()) == std::string_view::npos;
}

// ".omvik-" and six random letters or digits: 62^6 names.
std::string random_temp_name() {
    unsigned char bytes[kTempLetters];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // No random bytes to be had: the clock, the process and a counter,
        // mixed (splitmix64). O_EXCL and the retries make any name safe.
        static uint64_t counter = 0;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                     (static_cast<uint64_t>(::getpid()) << 42) ^ (++counter * 0x9e3779b97f4a7c15ull);
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        x ^= x >> 31;
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(x);
            x >>= 8;
        }
    }
    std::string name = kTempPrefix;
    for (unsigned char byte : bytes) name += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return name;
}

std::string proc_fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

ReplacingFile::ReplacingFile(std::string path, Options options) : path_(std::move(path)), options_(options) {}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_name_.empty()) ::unlinkat(folder_fd_, temp_name_.c_str(), 0);
    if (folder_fd_ >= 0) ::close(folder_fd_);
}

bool ReplacingFile::fail(const std::string& what) {
    problem_ = omvik::Problem::from_errno(what);
    return false;
}

bool ReplacingFile::abandon(const std::string& what) {
    fail(what);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_name_.empty()) ::unlinkat(folder_fd_, temp_name_.c_str(), 0);
    temp_name_.clear();
    return false;
}

bool ReplacingFile::open() {
    if (folder_fd_ >= 0) return false;  // opened already
    if (options_.regular_target_only) {
        // The name itself, not what a link names; nothing is opened or created yet.
        struct stat info;
        if (::lstat(path_.c_str(), &info) == 0) {
            if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
                problem_ = {"not a regular file", {}};
                return false;
            }
        } else if (errno != ENOENT) {
            return fail("cannot examine it");
        }
    }

    // The temporary name and the target are both taken within the folder
    // opened here, so the temporary's name never depends on the target's.
    std::string::size_type slash = path_.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
    base_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    // The folder is flushed through this descriptor when durable, which
    // needs it open for reading; otherwise it only names the folder.
    int folder_flags = (options_.durable ? O_RDONLY : O_PATH) | O_DIRECTORY | O_CLOEXEC;
    folder_fd_ = ::open(folder.c_str(), folder_flags);
    if (folder_fd_ < 0) return fail("cannot create a temporary file beside it");

    if ((options_.named_temporary || !open_unnamed()) && !open_named()) return false;
    // Held until the rename: the mark of a live temporary. Nothing else
    // locks a new file, so this never waits.
    ::flock(fd_, LOCK_EX);
    return true;
}

// An unnamed file in the folder, which vanishes with the process unless it
// is linked. False when the folder's file system refuses one (EOPNOTSUPP,
// or EISDIR and the like from a kernel without O_TMPFILE) or when /proc,
// through which it would be linked, does not reach it; the named path then
// takes over, and reports any failure that is not about the unnamed file.
bool ReplacingFile::open_unnamed() {
    // Mode 0666 lets the umask give the permissions of an ordinary new file.
    int fd = unnamed_temp_file(folder_fd_, ".", 0666);
    if (fd < 0) return false;
    struct stat own, through_proc;
    if (::fstat(fd, &own) != 0 || ::stat(proc_fd_path(fd).c_str(), &through_proc) != 0 ||
        own.st_dev != through_proc.st_dev || own.st_ino != through_proc.st_ino) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    unnamed_ = true;
    return true;
}

bool ReplacingFile::open_named() {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = random_temp_name();
        // O_EXCL refuses any name already taken; mode 0666 as above.
        fd_ = ::openat(folder_fd_, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_name_ = candidate;
            unnamed_ = false;
            return true;
        }
        if (errno != EEXIST) break;
    }
    return fail("cannot create a temporary file beside it");
}

bool ReplacingFile::write_bytes(const char* data, std::size_t size) {
    if (fd_ < 0) return false;
    Problem problem = write_all(fd_, data, size, "cannot write it");
    if (!problem) return true;
    problem_ = std::move(problem);
    return false;
}

bool ReplacingFile::write_at(const char* data, std::size_t size, uint64_t offset) {
    if (fd_ < 0) return false;
    Problem problem = pwrite_all(fd_, data, size, offset, "cannot write it");
    if (!problem) return true;
    std::lock_guard<std::mutex> lock(failing_);
    if (!problem_) problem_ = std::move(problem);
    return false;
}

void ReplacingFile::start_writeback(uint64_t offset, uint64_t size) {
    if (fd_ >= 0 && options_.durable)
        ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE);
}

// Gives the unnamed file a temporary name in the folder.
bool ReplacingFile::link_unnamed() {
    std::string source = proc_fd_path(fd_);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = random_temp_name();
        if (::linkat(AT_FDCWD, source.c_str(), folder_fd_, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp_name_ = candidate;
            return true;
        }
        if (errno != EEXIST) break;
    }
    return false;
}

bool ReplacingFile::commit() {
    if (fd_ < 0) return false;
    if (options_.durable && ::fsync(fd_) != 0) return abandon("cannot write it");
    if (unnamed_ && !link_unnamed()) return abandon("cannot link the temporary file beside it");
    if (options_.before_rename)
        if (omvik::Problem problem = options_.before_rename(fd_)) {
            abandon("");
            problem_ = problem;
            return false;
        }
    int fd = fd_;
    fd_ = -1;
    // The lock stays with this copy of the descriptor through the rename.
    const int locked = ::dup(fd);
    const bool closed = ::close(fd) == 0;
    const bool renamed =
        closed && ::renameat(folder_fd_, temp_name_.c_str(), folder_fd_, base_.c_str()) == 0;
    if (!renamed) {
        abandon(closed ? "cannot rename the temporary file onto it" : "cannot write it");
        if (locked >= 0) ::close(locked);
        return false;
    }
    if (locked >= 0) ::close(locked);
    temp_name_.clear();
    // The rename reaches the disk with the folder. It has happened and the
    // new file stands whole under the path, so a failure here is not one of
    // the write: saying the old file was kept would be false.
    if (options_.durable) ::fsync(folder_fd_);
    ::close(folder_fd_);
    folder_fd_ = -1;
    return true;
}

void clear_abandoned_temporaries(const std::string& folder) {
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) return;
    DIR* entries = ::fdopendir(folder_fd);
    if (!entries) {
        ::close(folder_fd);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(entries)) {
        if (!is_temp_name(entry->d_name)) continue;
        const int fd = ::openat(folder_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        FileStamp stamp;
        // While it stands under its name no writer can take the name anew
        // (O_EXCL, linkat), so an unlocked old one stays abandoned.
        if (stamp_of_open(fd, stamp) && stamp.seconds + kAbandonedAfterSeconds < now &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder_fd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(entries);
}

omvik::Problem write_replacing(const std::string& path, const std::function<void(OutputBuffer&)>& write,
                               ReplaceOptions options) {
    ReplacingFile file(path, options);
    if (!file.open()) return file.problem();
    bool written;
    {
        OutputBuffer buffer(file);
        write(buffer);
        written = buffer.flush();
    }
    if (!written) return file.problem() ? file.problem() : omvik::Problem{"cannot write it", {}};
    if (!file.commit()) return file.problem();
    return {};
}

}  // namespace omvik
