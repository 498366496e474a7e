/*
 * Gives the tests their temporary folders, file access, shell runs and expected texts. run_in ties
 * the first three together: it sends a command's output to files in a TempDir of its own, reads
 * them back into a RunResult and lets the folder go on return. The text builders are independent
 * of it and produce input graphs, or the patterns and notes that captured output is compared with.
 */
#include "tests/support/test_support.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

namespace testing_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "omvik-test-XXXXXX").string();
    // mkdtemp creates the folder and overwrites the X characters in place, so it needs the
    // string's own writable buffer.
    char* made = ::mkdtemp(pattern.data());
    path_ = made ? made : pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure through its argument, so a failed removal does not
    // throw out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Counts come from the vectors, so they match what follows. Name g3, labels N and O and the edge
// (0, 1) give "#g3 2 N O 1 0 1" and a newline.
std::string graph_text(const std::string& name, const std::vector<std::string>& labels,
                       const std::vector<std::pair<int, int>>& edges) {
    std::string text = "#" + name + " " + std::to_string(labels.size());
    for (const std::string& label : labels) text += " " + label;
    text += " " + std::to_string(edges.size());
    for (auto [a, b] : edges) text += " " + std::to_string(a) + " " + std::to_string(b);
    return text + "\n";
}

std::vector<std::string> distinct_labels(int n) {
    std::vector<std::string> labels;
    labels.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) labels.push_back("L" + std::to_string(i));
    return labels;
}

std::string escaped(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    // $& stands for the matched character, so a.b becomes a\.b.
    return std::regex_replace(text, special, R"(\$&)");
}

std::string timing_line(std::initializer_list<std::string> names, int numbers, const std::string& tail) {
    std::string line = "^";
    for (const std::string& name : names) line += escaped(name) + "\t";
    // Tabs go between numbers but not after the last, where the tail follows directly. Each name
    // brings its own tab.
    for (int i = 0; i < numbers; ++i) line += std::string(kSeconds) + (i + 1 < numbers ? "\t" : "");
    return line + escaped(tail) + "$";
}

RunResult run_in(const std::string& dir, const std::string& command) {
    TempDir capture;
    std::string out_file = capture.file("out"), err_file = capture.file("err");
    std::string full = "cd '" + dir + "' && " + command + " >'" + out_file + "' 2>'" + err_file + "'";
    RunResult result;
    int raw = std::system(full.c_str());
    // system returns a wait status, not an exit code. It is decoded here, and -1 marks a shell
    // that did not exit normally.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_file(out_file);
    result.err = read_file(err_file);
    return result;
}

std::string capped_threads_note(unsigned asked) {
    cpu_set_t set;
    // Counts the CPUs in this process's affinity mask, which may be fewer than the machine has. If
    // the mask cannot be read, no note is expected.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return "";
    const auto cpus = static_cast<unsigned>(CPU_COUNT(&set));
    if (asked <= cpus) return "";
    // Asking for 8 with one CPU allowed gives "omvik: -j 8: this process may use 1 CPU; running 1
    // thread" and a newline.
    return "omvik: -j " + std::to_string(asked) + ": this process may use " + std::to_string(cpus) +
           (cpus == 1 ? " CPU; running 1 thread\n" : " CPUs; running " + std::to_string(cpus) + " threads\n");
}

}  // namespace testing_support
