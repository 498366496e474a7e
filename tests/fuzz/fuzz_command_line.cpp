// Any bytes as the arguments of `omvik info`, split at NUL bytes: parsed and
// run in a folder of the target's own that holds a database with a fresh
// index and neighbours whose index is stale, damaged or missing, a database
// cut short and a folder. Must not crash, hang, throw or run into undefined
// behaviour, and the status is 0 or 2. Only info runs, which writes nothing
// but the conversion of a database in another format, and no argument may
// hold a '/', so that nothing outside the folder is even read or written.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "omvik/commands/command_line.h"
#include "tests/fuzz/quiet_streams.h"


namespace {

constexpr std::size_t kMaxArguments = 16;

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}


int run(std::vector<std::string> arguments) {
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    QuietStandardStreams quiet;
    return omvik::run_command_line(static_cast<int>(arguments.size()), argv.data());
}

// The folder the target works in, made and entered once, removed at exit.
void enter_folder() {
    static const bool entered = [] {
        char name[] = "/tmp/omvik-fuzz-command-line-XXXXXX";
        if (!::mkdtemp(name) || ::chdir(name) != 0) std::abort();
        static const std::string folder = name;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        const std::string db = "#g0 3 C O C 2 0 1 1 2\n#g1 1 N 1 0 0\n#g2 2 C O 1 0 5\n";
        for (const char* name_of_db : {"db", "stale", "damaged", "missing"}) write_file(name_of_db, db);
        for (const char* name_of_db : {"db", "stale", "damaged"})
            if (run({"omvik", "build", "-q", name_of_db}) != 0) std::abort();
        write_file("damaged.index", "not an index");
        // Older than its database by a second.
        struct stat info;
        if (::stat("stale", &info) != 0) std::abort();
        struct timespec times[2] = {info.st_atim, info.st_mtim};
        times[1].tv_sec -= 1;
        if (::utimensat(AT_FDCWD, "stale.index", times, 0) != 0) std::abort();
        write_file("cut", "#g0 2 C O 1 0 1\n#g1 3 C");
        std::filesystem::create_directory("folder");
        return true;
    }();
    (void)entered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;
    enter_folder();
    std::vector<std::string> arguments = {"omvik", "info"};
    const char* text = reinterpret_cast<const char*>(data);
    for (std::size_t start = 0; start <= size;) {
        std::size_t end = start;
        while (end < size && data[end] != 0) ++end;
        std::string argument(text + start, end - start);
        if (argument.find('/') != std::string::npos) return 0;
        arguments.push_back(argument);
        if (arguments.size() > 2 + kMaxArguments) return 0;
        start = end + 1;
    }
    const int status = run(arguments);
    if (status != 0 && status != 2) std::abort();
    return 0;
}
