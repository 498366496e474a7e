#pragma once
// Whether an output would be written over an input, so that a command can
// refuse before it replaces what it reads.

#include <sys/stat.h>

#include <string>

namespace omvik {

// True when `path` names the file `file` describes: the same device and
// inode, however it is spelt (links included).
bool names_file(const std::string& path, const struct stat& file);

// True when `output` and `input` are the same file, or, for an output that
// does not exist yet, the same path once made absolute and normal.
bool same_file(const std::string& output, const std::string& input);

}  // namespace omvik
