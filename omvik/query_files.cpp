/*
 * Reads query graphs from files, standard input or a string into one vector, all through
 * read_one_file. Standard input and strings are first copied to a file without a name, which is
 * then opened by its /proc/self/fd path, so its descriptor has to stay open until reading ends.
 * Graphs are appended as they are read, so after a false result the vector may still hold those
 * that came before the problem.
 */
#include "query_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "cli/input_file.h"
#include "reader/graph_reader.h"
#include "reading_problems.h"
#include "undeclared_edges.h"

namespace omvik {

namespace {

constexpr const char* kStandardInput = "-";

// Standard input copied into an unnamed file, so that it can be read like
// any query file and a line number found after a failure. -1 on failure.
int copy_standard_input(std::string& problem) {
    // O_TMPFILE gives a file that never has a name. Where that is refused, a named one is made and
    // unlinked at once, so either way the data goes when its last descriptor is closed.
    int fd = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        char name[] = "/tmp/omvik-stdin-XXXXXX";
        fd = ::mkstemp(name);
        if (fd >= 0) ::unlink(name);
    }
    if (fd < 0) {
        problem = std::string("cannot keep standard input (") + std::strerror(errno) + ")";
        return -1;
    }
    char block[1 << 16];
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            // The message is built before the close, which may change errno.
            problem = std::string("cannot read it (") + std::strerror(errno) + ")";
            ::close(fd);
            return -1;
        }
        // write may take fewer bytes than offered: if 40000 of 65536 are written, the next call
        // offers the remaining 25536.
        for (ssize_t done = 0; done < got;) {
            ssize_t written = ::write(fd, block + done, static_cast<std::size_t>(got - done));
            if (written < 0) {
                if (errno == EINTR) continue;
                problem = std::string("cannot keep standard input (") + std::strerror(errno) + ")";
                ::close(fd);
                return -1;
            }
            done += written;
        }
    }
    return fd;
}

// `shown_as`, when given, names the file in messages and queries.
bool read_one_file(const std::string& file, LabelMap& labels, bool strict, const Reporter& report,
                   std::vector<QueryGraph>& queries, const std::string& shown_as = {}) {
    std::ifstream in;
    std::string path = file;
    int kept = -1;
    if (file == kStandardInput) {
        std::string problem;
        kept = copy_standard_input(problem);
        if (kept < 0) {
            report.problem("(standard input)", problem);
            return false;
        }
        // Opening this path starts a new reading position at byte 0, while `kept` itself stands at
        // the end after the copying.
        path = "/proc/self/fd/" + std::to_string(kept);
        in.open(path);
    } else {
        InputFailure failure;
        if (!open_regular_input(file, in, failure)) {
            report.problem(file, failure.detail);
            return false;
        }
    }
    const std::string shown = !shown_as.empty() ? shown_as : file == kStandardInput ? "(standard input)" : file;
    GraphReader_gff reader(labels, in);
    reader.keep_names(true);
    UndeclaredEdges undeclared;
    bool read_all = true;
    for (;;) {
        auto graph = std::make_unique<MstlGraph>(reader.next_graph);
        if (!reader.readGraph(graph.get())) break;
        undeclared.after_graph(reader, graph->graph_no);
        // The query keeps "-" as its file for standard input, though messages say "(standard
        // input)".
        queries.push_back({std::move(graph), reader.graph_name(), shown_as.empty() ? file : shown_as});
    }
    // The loop above ends the same way at the end of the file and at a graph that cannot be read;
    // a non-empty text here means the latter.
    std::string stop = read_stop_problem(reader, path);
    if (!stop.empty()) {
        report.problem(shown, stop + "; no query is answered");
        read_all = false;
    }
    // Checked only after a complete read, so a file that stopped early is reported once, for that.
    if (read_all && !undeclared.check(shown, strict, report, "no query is answered")) read_all = false;
    // Kept open until here because `path`, used just above to explain a stop, names this
    // descriptor.
    if (kept >= 0) ::close(kept);
    return read_all;
}

}  // namespace

bool read_query_files(const std::vector<std::string>& files, LabelMap& labels, bool strict, const Reporter& report,
                      std::vector<QueryGraph>& queries) {
    bool all = true;
    // The call stands before `&& all`, so files after a failed one are still read and their
    // problems reported in the same run.
    for (const std::string& file : files) all = read_one_file(file, labels, strict, report, queries) && all;
    return all;
}

bool read_query_text(const std::string& text, const std::string& shown, LabelMap& labels, bool strict,
                     const Reporter& report, std::vector<QueryGraph>& queries) {
    // Kept in an unnamed file in memory, to be read like any query file.
    const int fd = ::memfd_create("omvik-queries", MFD_CLOEXEC);
    if (fd < 0) {
        report.problem(shown, std::string("cannot keep its graphs (") + std::strerror(errno) + ")");
        return false;
    }
    for (std::size_t done = 0; done < text.size();) {
        ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            report.problem(shown, std::string("cannot keep its graphs (") + std::strerror(errno) + ")");
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    // Passing `shown` keeps the /proc path out of messages and out of the queries' file names.
    const bool read = read_one_file("/proc/self/fd/" + std::to_string(fd), labels, strict, report, queries, shown);
    ::close(fd);
    return read;
}

}  // namespace omvik
