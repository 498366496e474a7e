/*
 * Creates and deletes temporary folders, writes and reads whole files as raw bytes, and runs shell
 * commands. run_in combines these: it sends both output streams to files in a TempDir of its own,
 * so the command's folder holds no capture files, and reads them back before that folder is
 * removed.
 */
#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "omvik-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    char* made = ::mkdtemp(pattern.data());
    path_ = made ? made : pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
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

RunResult run_in(const std::string& dir, const std::string& command) {
    TempDir capture;
    std::string out_file = capture.file("out"), err_file = capture.file("err");
    std::string full = "cd '" + dir + "' && " + command + " >'" + out_file + "' 2>'" + err_file + "'";
    RunResult result;
    int raw = std::system(full.c_str());
    // A command that did not exit normally, such as one ended by a signal, gives -1.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_file(out_file);
    result.err = read_file(err_file);
    return result;
}

}  // namespace testing_support
