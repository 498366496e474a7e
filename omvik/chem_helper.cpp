/*
 * Finds the RDKit helper program and runs it as a child process, one run per conversion. A request
 * becomes a list of command-line arguments, and the helper is spawned directly with them. Its
 * standard output is either inherited or collected through a pipe, which must be drained before
 * the child is waited for. Failing to find or run it yields a text for the user, while a normal
 * exit yields the helper's own status. The macro holding the RDKit version decides at compile time
 * whether any search takes place.
 */
#include "chem_helper.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace omvik {

namespace {

constexpr const char* kHelperName = "omvik-chem";

// stat follows links, so a link to a program counts. The regular-file test is needed because
// folders usually carry the execute bit too, and would pass access alone.
bool is_executable_file(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The folder of the running program, through the link the kernel keeps.
std::string own_folder() {
    // The overload taking an error code does not throw when the link cannot be read; the folder is
    // then empty, and the search goes on with PATH alone.
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

std::string on_path() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string folders = path;
    // `<=` rather than `<` lets a trailing colon count as an empty last entry. With "/usr/bin:" (9
    // characters) the first entry ends at 8 and `start` becomes 9; the loop runs once more, finds
    // no colon and tries the working folder, then stops at 10.
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        // An empty entry is the working folder, as for the shell.
        std::string folder = end > start ? folders.substr(start, end - start) : ".";
        std::string candidate = folder + "/" + kHelperName;
        if (is_executable_file(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

// Reads `fd` to its end into `output`; 0, or the error of a failed read.
int read_all(int fd, std::string& output) {
    char block[1 << 16];
    for (;;) {
        ssize_t got = ::read(fd, block, sizeof block);
        // End of file on a pipe comes only once every write end is closed, the caller's own copy
        // included.
        if (got == 0) return 0;
        if (got < 0) {
            // A signal handler may interrupt the read before any byte arrives; nothing is lost, so
            // it is simply tried again.
            if (errno == EINTR) continue;
            return errno;
        }
        output.append(block, static_cast<std::size_t>(got));
    }
}

}  // namespace

std::string chem_rdkit_version() {
#ifdef OMVIK_RDKIT_VERSION
    return OMVIK_RDKIT_VERSION;
#else
    return {};
#endif
}

std::string find_chem_helper(std::string& why) {
#ifndef OMVIK_RDKIT_VERSION
    // The package is the one CMake found missing, RDKit's or the Boost
    // headers RDKit's headers need.
    why = "omvik was built without RDKit, which SMILES and SD files need (install " OMVIK_RDKIT_MISSING_PACKAGE
          " and build omvik again)";
    return {};
#endif
    // An empty folder means the program's own place is unknown; the message below then leaves the
    // folder out.
    const std::string folder = own_folder();
    if (!folder.empty() && is_executable_file(folder + "/" + kHelperName)) return folder + "/" + kHelperName;
    std::string found = on_path();
    if (found.empty())
        why = std::string("SMILES and SD files are read by ") + kHelperName + ", which is not installed beside omvik" +
              (folder.empty() ? "" : " (in " + folder + ")") + " nor on PATH";
    return found;
}

int run_chem_helper(const std::string& path, const std::vector<std::string>& arguments, std::string& problem,
                    std::string* output) {
    // The pointers lead into `arguments`, which must stay unchanged until the spawn. The list
    // starts with the program's name and ends with a null pointer, as exec requires.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kHelperName));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipe_ends[2] = {-1, -1};
    // Close-on-exec keeps both original descriptors out of the helper; the copy that dup2 makes on
    // its standard output does not carry the flag and stays open.
    if (output && ::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        problem = std::string("cannot run ") + kHelperName + " (" + std::strerror(errno) + ")";
        return -1;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (output) ::posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // Must happen before the reading: while this process holds a write end, the pipe never reports
    // its end and read_all would wait forever.
    if (output) ::close(pipe_ends[1]);
    int read_error = 0;
    if (output) {
        // Read before waitpid, because a helper with more output than the pipe holds blocks until
        // somebody reads, and waiting for it first would lock both.
        if (spawned == 0) read_error = read_all(pipe_ends[0], *output);
        ::close(pipe_ends[0]);
    }
    // posix_spawn returns the error number instead of setting errno, so the text is made from
    // `spawned`. There is no child to wait for in this case.
    if (spawned != 0) {
        problem = std::string("cannot run ") + path + " (" + std::strerror(spawned) + ")";
        return -1;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            problem = std::string("lost track of ") + kHelperName + " (" + std::strerror(errno) + ")";
            return -1;
        }
    if (WIFSIGNALED(status)) {
        problem = std::string(kHelperName) + " was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                  ::strsignal(WTERMSIG(status)) + ")";
        return -1;
    }
    // Looked at only after the child has been waited for, so that a failed read leaves no zombie
    // behind.
    if (read_error != 0) {
        problem = std::string("cannot read what ") + kHelperName + " wrote (" + std::strerror(read_error) + ")";
        return -1;
    }
    // An exit status lies between 0 and 255, so it cannot be confused with the -1 used for
    // failures here.
    return WEXITSTATUS(status);
}

bool run_chem_request(const ChemRequest& request, const std::string& shown, const Reporter& report,
                      std::string* written) {
    std::string why;
    const std::string helper = find_chem_helper(why);
    if (helper.empty()) {
        report.problem(shown, why);
        return false;
    }
    // Every value joined to its option, so that none is taken for an option.
    const ChemistrySettings& settings = request.settings;
    std::vector<std::string> arguments = {"--from=" + std::string(format_name(request.from)),
                                          "--to=" + std::string(format_name(request.to)),
                                          "--jobs=" + std::to_string(request.threads),
                                          "--output=" + request.output,
                                          "--atom-label=" + std::string(atom_label_name(settings.atom_label)),
                                          "--smiles-column=" + std::to_string(settings.smiles_column),
                                          "--name-column=" + std::to_string(settings.name_column)};
    if (settings.keep_hydrogens) arguments.push_back("--keep-hydrogens");
    if (!settings.name_field.empty()) arguments.push_back("--name-field=" + settings.name_field);
    // The two rules exclude each other; `skip` adds no option and leaves the helper to its
    // default.
    if (request.bad_records == BadRecordRule::fail) arguments.push_back("--strict");
    if (request.bad_records == BadRecordRule::fail_queries) arguments.push_back("--queries");
    if (request.quiet) arguments.push_back("--quiet");
    if (!request.ranges.empty()) arguments.push_back("--ranges=" + request.ranges);
    for (const std::string& smiles : request.smiles) arguments.push_back("--smiles=" + smiles);
    // SMILES given directly take the place of the input file. A file's path goes after "--", so
    // that a name such as "-x.smi" is not read as an option.
    if (request.smiles.empty()) {
        arguments.push_back("--");
        arguments.push_back(request.input);
    }
    std::string problem;
    // Output is gathered only for "-". A status above 0 makes the result false without a report
    // here, as the helper has already said why.
    const int status = run_chem_helper(helper, arguments, problem, request.output == "-" ? written : nullptr);
    if (status < 0) report.problem(shown, problem);
    return status == 0;
}

}  // namespace omvik
