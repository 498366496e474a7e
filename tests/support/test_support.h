#pragma once
// Helpers shared by the console tests: temporary folders, files, running a
// program, building expected index bytes, graph texts, and the patterns of
// what the programs print.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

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
// The file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
// The names of the entries of `folder`, sorted.
std::vector<std::string> files_in(const std::filesystem::path& folder);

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

// The text of one database or query graph: header, node count, labels, edge
// count, then each edge as given.
std::string graph_text(const std::string& name, const std::vector<std::string>& labels,
                       const std::vector<std::pair<int, int>>& edges = {});
// The labels L0, L1, ..., L(n-1).
std::vector<std::string> distinct_labels(int n);

// `text` as a regular expression that matches exactly it.
std::string escaped(const std::string& text);

// A database of six small molecules, for the query tests of both programs.
inline const char* const kSixGraphs =
    "#g0 3 C O C 2 0 1 1 2\n"
    "#g1 1 Na 0\n"
    "#g2 4 C C O N 3 0 1 1 2 2 3\n"
    "#g3 2 N O 1 0 1\n"
    "#g4 3 O C C 2 0 1 0 2\n"
    "#g5 4 C O N C 3 0 1 1 2 2 3\n";

// Matches a number in the default floating-point format of an output stream.
inline const char* kSeconds = R"((\d+(\.\d+)?(e[-+]\d\d+)?|\d(\.\d+)?e[-+]\d\d+))";

// A timing line as a whole-output pattern: the names, then `numbers` seconds,
// separated by tabs, then `tail` literally (a newline, or what follows the
// last number when the command fails).
std::string timing_line(std::initializer_list<std::string> names, int numbers, const std::string& tail = "\n");

// What both console programs print: the usage text (the node-set console
// shows the same, naming omvik_console), the text for a missing command, and
// the lines of a failed build or query.
inline const std::string kUsage =
    "\nusage:\n"
    "omvik_console -b db_file.txt \tBuild only\n"
    "omvik_console -f db_file.txt query_file.txt\tQuery only\n";
// What omvik says on standard error when `-j asked` asks for more threads
// than this process may use (its affinity mask), as on a machine with fewer
// CPUs than a test asks for; empty when there are enough.
std::string capped_threads_note(unsigned asked);

inline const std::string kTooFewParameters = "\nToo few parameters.\n\n" + kUsage;
inline const std::string kBuildFailure = "Errore irreversibile. Impossibile creare il database.\n";
inline const std::string kQueryFailure = "Errore irreversibile. Impossibile individuare i candidati.\n";

}  // namespace testing_support
