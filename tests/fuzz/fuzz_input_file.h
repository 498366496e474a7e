#pragma once
// The readers under fuzzing take files: each input is written to one scratch
// file per process, made once.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

// Writes `data` to the scratch file and returns its path.
inline const std::string& write_input_file(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        char name[] = "/tmp/omvik-fuzz-input-XXXXXX";
        int fd = ::mkstemp(name);
        if (fd >= 0) ::close(fd);
        return std::string(name);
    }();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}
