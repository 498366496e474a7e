#pragma once
// A file mapped for a query can be cut short in place under it (cp or rsync
// --inplace over an index), and reading a page past its new end raises
// SIGBUS. A guarded mapping turns that into one line on standard error
// naming the file and status 2, instead of a crash; a SIGBUS anywhere else
// stays what it was.

#include <cstddef>
#include <string>

namespace omvik {

// Guards the `size` bytes at `data`, mapped from `file`, for the rest of the
// process: "omvik: FILE: WHAT" is the line said. Call before the threads that
// read them start; up to 256 mappings are guarded, the rest left as they are.
void guard_mapping(const void* data, std::size_t size, const std::string& file, const std::string& what);

}  // namespace omvik
