/*
 * Compares files by device and inode when the output exists, and by absolute, normalised path when
 * it does not, as a missing file has no inode to compare.
 */
#include "engine/io/same_file.h"

#include <filesystem>
#include <system_error>

namespace omvik {

bool names_file(const std::string& path, const struct stat& file) {
    struct stat named;
    return ::stat(path.c_str(), &named) == 0 && named.st_dev == file.st_dev && named.st_ino == file.st_ino;
}

bool same_file(const std::string& output, const std::string& input) {
    struct stat existing;
    if (::stat(output.c_str(), &existing) == 0) return names_file(input, existing);
    std::error_code ignored;
    // Normalising is textual: x/../db and db come out equal.
    const std::filesystem::path a = std::filesystem::absolute(output, ignored).lexically_normal();
    const std::filesystem::path b = std::filesystem::absolute(input, ignored).lexically_normal();
    return a == b;
}

}  // namespace omvik
