#pragma once
// Helpers shared by the console tests: temporary folders, files, running a
// program, and building expected index bytes.

#include <cstdint>
#include <filesystem>
#include <string>

namespace testing_support {

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `command` through the shell in `dir`, capturing both output streams.
RunResult run_in(const std::string& dir, const std::string& command);

// Little-endian byte strings, for expected index files.
class Bytes {
public:
    Bytes& u32(uint32_t value) { return le(value, 4); }
    Bytes& i32(int32_t value) { return le(static_cast<uint32_t>(value), 4); }
    Bytes& u64(uint64_t value) { return le(value, 8); }
    Bytes& text(const std::string& s) {
        data_ += s;
        return *this;
    }
    Bytes& label(const std::string& s, int32_t id) { return text(s).text("\n").i32(id); }
    // A node record of the console's index: label, child count, entries.
    Bytes& node(int32_t label, uint64_t children, std::initializer_list<std::pair<int32_t, uint64_t>> entries) {
        i32(label).u64(children).u64(entries.size());
        for (auto [graph, count] : entries) i32(graph).u64(count);
        return *this;
    }
    const std::string& str() const { return data_; }
    operator const std::string&() const { return data_; }

private:
    Bytes& le(uint64_t value, int width) {
        for (int i = 0; i < width; ++i) data_.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        return *this;
    }
    std::string data_;
};

// Matches a number in the default floating-point format of an output stream.
inline const char* kSeconds = R"((\d+(\.\d+)?(e[-+]\d\d+)?|\d(\.\d+)?e[-+]\d\d+))";

}  // namespace testing_support
