/*
 * Finds the separate program omvik-chem and runs it as a child process to read SMILES and SD
 * files. run_chem_request looks the helper up, turns a request into arguments and hands them to
 * run_chem_helper, which spawns the child, drains its pipes and only then waits for it, all under
 * one optional deadline. The helper's report, on a descriptor of its own, has to agree with its
 * exit status; otherwise the status becomes -1 and a problem text says why. The folder named
 * through look_for_chem_helper_in is kept for the whole process, so it affects only later lookups.
 */
#include "omvik/convert/chem_helper.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <thread>

#include "engine/io/fd_io.h"
#include "engine/io/problem.h"
#include "formats/helper_report.h"
#include "omvik/output/elapsed_seconds.h"
#include "omvik/output/human_numbers.h"

// Handed to posix_spawn, so that the helper runs in omvik's own environment.
extern char** environ;

namespace omvik {

namespace {

constexpr const char* kHelperName = "omvik-chem";
// The helper's report goes to this descriptor of its own.
constexpr int kReportFd = 3;
// What may be gathered of the helper's output: query graphs, which are
// held whole anyway.
constexpr std::size_t kMaxGathered = std::size_t{256} << 20;

// The regular-file test matters because a folder can pass the X_OK test too; stat follows links,
// so a link to a program counts.
bool is_executable_file(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The named folder, held in a function static; empty means that none was named and own_folder asks
// the kernel.
std::string& helper_folder() {
    static std::string folder;
    return folder;
}

// The folder of the running program, through the link the kernel keeps,
// unless another was named.
std::string own_folder() {
    if (!helper_folder().empty()) return helper_folder();
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

std::string on_path() {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string folders = path;
    // With "/a::/b" the entries are 0 to 2, then the empty one at 3, which is skipped, then 4 to
    // 6; start becomes 7 and the loop ends.
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        // An empty entry would be the working folder, as for the shell:
        // never a place to take a program from unasked.
        if (end > start) {
            std::string candidate = folders.substr(start, end - start) + "/" + kHelperName;
            if (is_executable_file(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

// What the helper is read for: its report, and its output when gathered.
struct HelperPipes {
    int report = -1;
    int output = -1;  // -1: its standard output is omvik's
};

// Reads the helper's pipes to their ends into `report` and `output`,
// waiting at most until `deadline` when it is set; 0, or the errno of a
// failure (ETIMEDOUT at the deadline, EFBIG beyond kMaxGathered).
int read_pipes(const HelperPipes& pipes, const std::optional<Clock::time_point>& deadline, std::string& report,
               std::string* output) {
    // Without gathered output the second entry keeps descriptor -1, so the end test below needs no
    // case of its own.
    struct pollfd ends[2] = {{pipes.report, POLLIN, 0}, {pipes.output, POLLIN, 0}};
    const nfds_t count = pipes.output >= 0 ? 2 : 1;
    char block[1 << 16];
    for (;;) {
        if (ends[0].fd < 0 && ends[1].fd < 0) return 0;
        int wait = -1;
        if (deadline) {
            // Worked out anew each round, so that a helper trickling output cannot stretch the
            // deadline. Less than a whole millisecond left counts as none, and a long wait is cut
            // to what poll's int can hold.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) return ETIMEDOUT;
            wait = static_cast<int>(std::min<long long>(left, std::numeric_limits<int>::max()));
        }
        const int ready = ::poll(ends, count, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (nfds_t i = 0; i < count; ++i) {
            // Any event leads to a read, not just POLLIN: a closed pipe may show only POLLHUP, and
            // the read returning 0 is what retires the entry.
            if (ends[i].fd < 0 || ends[i].revents == 0) continue;
            const ssize_t got = read_some(ends[i].fd, block, sizeof block);
            if (got < 0) return errno;
            if (got == 0) {
                ends[i].fd = -1;  // poll skips negative descriptors
                continue;
            }
            std::string& into = i == 0 ? report : *output;
            // Tested before appending and for each stream by itself: exactly 256 MiB still passes,
            // one byte more gives EFBIG.
            if (into.size() + static_cast<std::size_t>(got) > kMaxGathered) return EFBIG;
            into.append(block, static_cast<std::size_t>(got));
        }
    }
}

// Waits for `child` to exit, until `deadline` when set; false at the
// deadline or a failure, with errno set.
bool wait_for(pid_t child, const std::optional<Clock::time_point>& deadline, int& status) {
    for (;;) {
        // With a deadline waitpid must not block, so it is asked every 10 ms. It is asked before
        // the clock is looked at, so a child that has already exited counts even when the deadline
        // has just passed.
        const pid_t done = ::waitpid(child, &status, deadline ? WNOHANG : 0);
        if (done == child) return true;
        if (done < 0 && errno != EINTR) return false;
        if (deadline && Clock::now() >= *deadline) {
            errno = ETIMEDOUT;
            return false;
        }
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Skips negative descriptors, so callers can pass pipes that were never opened.
void close_all(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
}

}  // namespace

std::string chem_rdkit_version() {
#ifdef OMVIK_RDKIT_VERSION
    return OMVIK_RDKIT_VERSION;
#else
    return {};
#endif
}

// An empty folder brings back the lookup beside the running program.
void look_for_chem_helper_in(const std::string& folder) { helper_folder() = folder; }

std::string find_chem_helper(std::string& why) {
#ifndef OMVIK_RDKIT_VERSION
    // The package is the one CMake found missing, RDKit's or the Boost
    // headers RDKit's headers need.
    why = "omvik was built without RDKit, which SMILES and SD files need (install " OMVIK_RDKIT_MISSING_PACKAGE
          " and build omvik again)";
    return {};
#endif
    // The helper beside omvik goes before any on PATH. `why` is set only when the returned path is
    // empty.
    const std::string folder = own_folder();
    if (!folder.empty() && is_executable_file(folder + "/" + kHelperName)) return folder + "/" + kHelperName;
    std::string found = on_path();
    if (found.empty())
        why = std::string("SMILES and SD files are read by ") + kHelperName + ", which is not installed beside omvik" +
              (folder.empty() ? "" : " (in " + folder + ")") + " nor on PATH";
    return found;
}

// Runs the program at `path` to its end, with its standard output gathered into `output` unless
// that is null, and its standard error sent to `errors` unless that is negative. Once the child is
// spawned, every return comes after it has been reaped.
HelperRun run_chem_helper(const std::string& path, const std::vector<std::string>& arguments, double seconds,
                          std::string* output, int errors) {
    HelperRun run;
    // Zero or negative seconds mean no deadline.
    const std::optional<Clock::time_point> deadline =
        seconds > 0 ? std::optional<Clock::time_point>(
                          Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)))
                    : std::nullopt;
    int report_pipe[2] = {-1, -1}, output_pipe[2] = {-1, -1};
    // Both ends close on exec, so the helper holds only the copies the dup2 actions make for it.
    if (::pipe2(report_pipe, O_CLOEXEC) != 0 || (output && ::pipe2(output_pipe, O_CLOEXEC) != 0)) {
        // The text is made before the pipes are closed, since close may change errno.
        run.problem = Problem::from_errno(std::string("cannot run ") + kHelperName).text();
        close_all({report_pipe[0], report_pipe[1], output_pipe[0], output_pipe[1]});
        return run;
    }
    std::vector<std::string> words = {kHelperName, "--report-fd=" + std::to_string(kReportFd),
                                      "--parent-pid=" + std::to_string(::getpid())};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of `words`, which therefore must not grow or change from here
    // until the spawn.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // `errors` first: it may have the number the report takes.
    if (errors >= 0) ::posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, report_pipe[1], kReportFd);
    if (output) ::posix_spawn_file_actions_adddup2(&actions, output_pipe[1], STDOUT_FILENO);
    pid_t child = 0;
    // posix_spawn returns its error number instead of setting errno, and takes `path` as it stands
    // without searching PATH.
    const int spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // omvik's own copies of the write ends have to go before reading: while one is open, the pipe
    // never reports its end and read_pipes would keep waiting.
    close_all({report_pipe[1], output_pipe[1]});
    if (spawned != 0) {
        close_all({report_pipe[0], output_pipe[0]});
        run.problem = Problem::from_error(spawned, "cannot run " + path).text();
        return run;
    }
    std::string report;
    int read_error = 0;
    try {
        // Reading comes before waiting, because a helper blocked on a full pipe could not exit.
        // Running out of memory is turned into an error number so that the child is still stopped
        // and reaped below.
        read_error = read_pipes({report_pipe[0], output ? output_pipe[0] : -1}, deadline, report, output);
    } catch (const std::bad_alloc&) {
        read_error = ENOMEM;
    }
    close_all({report_pipe[0], output_pipe[0]});
    int status = 0;
    if (read_error != 0 || !wait_for(child, deadline, status)) {
        // Saved first, as kill and waitpid may overwrite errno.
        const int error = read_error != 0 ? read_error : errno;
        ::kill(child, SIGKILL);
        // Reaps the killed child so that no zombie is left; its status is not used.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (error == ETIMEDOUT)
            run.problem = std::string(kHelperName) + " did not finish within " + seconds_text(seconds, 1) +
                          " (--timeout): stopped";
        else if (error == EFBIG)
            run.problem = std::string(kHelperName) + " wrote more than " + std::to_string(kMaxGathered >> 20) +
                          " MiB: stopped";
        else
            run.problem = Problem::from_error(error, std::string("cannot read what ") + kHelperName + " wrote").text();
        return run;
    }
    // A child ended by a signal has no exit status, so this comes before WEXITSTATUS is taken.
    if (WIFSIGNALED(status)) {
        run.problem = std::string(kHelperName) + " was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                      ::strsignal(WTERMSIG(status)) + ")";
        return run;
    }
    run.status = WEXITSTATUS(status);
    // Two pairs are accepted: status 0 with a finished report, and another status with an
    // unfinished one. Status 2 with no readable report, for example, becomes -1 with "failed with
    // status 2 without saying why".
    const std::optional<HelperReport> said = parse_helper_report(report);
    if (run.status == 0 && said && said->done) return run;
    if (run.status != 0 && said && !said->done) return run;  // it said why
    run.problem = run.status == 0 ? std::string(kHelperName) + " exited with status 0 without reporting what it wrote"
                                  : std::string(kHelperName) + " failed with status " + std::to_string(run.status) +
                                        " without saying why";
    // Changed only now, because the text above names the status the helper gave.
    run.status = -1;
    return run;
}

// True only when the helper exits with 0 and its report agrees. `written` is filled only for the
// output "-"; otherwise the helper writes its output itself.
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
    arguments.push_back(settings.bond_labels ? "--bond-label=type" : "--bond-label=none");
    if (!settings.name_field.empty()) arguments.push_back("--name-field=" + settings.name_field);
    if (request.bad_records == BadRecordRule::fail) arguments.push_back("--strict");
    if (request.bad_records == BadRecordRule::fail_queries) arguments.push_back("--queries");
    if (request.quiet) arguments.push_back("--quiet");
    if (!request.ranges.empty()) arguments.push_back("--ranges=" + request.ranges);
    for (const std::string& smiles : request.smiles) arguments.push_back("--smiles=" + smiles);
    // SMILES given directly take the place of an input file. The "--" lets the file's name begin
    // with a dash.
    if (request.smiles.empty()) {
        arguments.push_back("--");
        arguments.push_back(request.input);
    }
    // A reporter that gathers its lines gathers the helper's too, from a
    // file in memory read once the helper has ended.
    const int errors = report.gathers() ? ::memfd_create("omvik-chem-errors", MFD_CLOEXEC) : -1;
    const HelperRun run =
        run_chem_helper(helper, arguments, request.seconds, request.output == "-" ? written : nullptr, errors);
    // Negative when the reporter does not gather or the memory file could not be made; the
    // helper's messages then went straight to omvik's standard error.
    if (errors >= 0) {
        std::string said;
        char block[4096];
        // Read by explicit offset, since the helper's copy of the descriptor shares its file
        // position, which its writes have left at the end.
        for (off_t at = 0;;) {
            const ssize_t got = pread_some(errors, block, sizeof block, static_cast<uint64_t>(at));
            if (got <= 0) break;
            said.append(block, static_cast<std::size_t>(got));
            at += got;
        }
        ::close(errors);
        // One note per line: "a\nb\n" gives "a" and "b" with no empty note after them, and a last
        // line without a newline is still noted.
        for (std::size_t start = 0; start < said.size();) {
            std::size_t end = said.find('\n', start);
            if (end == std::string::npos) end = said.size();
            report.note(said.substr(start, end - start));
            start = end + 1;
        }
    }
    // For a positive status nothing is added, as the helper has said why itself.
    if (run.status < 0) report.problem(shown, run.problem);
    return run.status == 0;
}

}  // namespace omvik
