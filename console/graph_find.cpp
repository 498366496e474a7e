/*
 * Searches one database for one query graph: the database's index narrows the graphs to
 * candidates, and each candidate is then verified against the database text. The steps depend on
 * each other in order. Loading fills the label dictionary that the three graph readers share, the
 * query tree is matched against the database tree, and the candidate set from that match drives
 * the verification. Each phase adds its time to one tab-separated line on standard output, while
 * problems go to standard error and matches to their own file.
 */
#include <sys/stat.h>

#include <fstream>
#include <iostream>

#include "build_manager.h"
#include "commands.h"
#include "diagnostics.h"
#include "graph_reader.h"
#include "graph_visitor.h"
#include "label_map.h"
#include "mapped_index.h"
#include "match_manager.h"
#include "ocp_tree.h"
#include "path_listeners.h"
#include "timing.h"
#include "tree_matching.h"

namespace {

using BuildManager = BasicBuildManager<OCPTree, MstlGraphVisitor>;

// A relative name, so the file lands in the working directory and each search there replaces the
// result of the one before.
const char* const kMatchesFile = "matches";

// Why `path` cannot be read as an input file, or an empty string.
std::string unreadable(const std::string& path) {
    struct stat info;
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat(path.c_str(), &info) != 0) return last_os_error();
    // Opening a directory for reading can succeed and fail only at the first read, so the file
    // type is tested before the open.
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    return {};
}

// Opens an input file, saying on standard error when it cannot be read.
void open_input(std::ifstream& in, const std::string& path, const std::string& role, const std::string& consequence) {
    // On a problem the stream is left unopened and the caller goes on with it; `consequence` tells
    // the user what that means for the search.
    std::string problem = unreadable(path);
    if (problem.empty()) {
        in.open(path);
        if (!in.is_open()) problem = last_os_error();
    }
    if (!problem.empty())
        report_problem("Error reading " + role + " '" + path + "': " + problem + "; " + consequence);
}

void warn_if_older(const std::string& index_file, const std::string& db_file) {
    struct stat index_info, db_info;
    // Without both times there is nothing to compare, and a missing file is reported where it is
    // opened.
    if (::stat(index_file.c_str(), &index_info) != 0 || ::stat(db_file.c_str(), &db_info) != 0) return;
    // Nanoseconds count only when the seconds are equal: an index at 100 s 5 ns is older than a
    // database at 100 s 7 ns. Equal times give no warning.
    bool older = index_info.st_mtim.tv_sec < db_info.st_mtim.tv_sec ||
                 (index_info.st_mtim.tv_sec == db_info.st_mtim.tv_sec && index_info.st_mtim.tv_nsec < db_info.st_mtim.tv_nsec);
    if (older)
        report_problem("Warning: index '" + index_file + "' is older than its database '" + db_file +
                       "'; rebuild it with -b if the database has changed");
}

// Replaces the matches file with an empty one.
void empty_matches() { std::ofstream(kMatchesFile, std::ios::trunc); }

}  // namespace

// Returns false only for a damaged index or a query graph beyond the matching limits. An index
// that cannot be opened, an unreadable input and a failed write are reported too, but the result
// stays true.
bool graph_find(const std::string& db_file, const std::string& query_file) {
    std::cout << db_file << '\t' << query_file << '\t';
    // `total` runs through the whole search, while `phase` is restarted before each timed step.
    timeval total = start_time();
    timeval phase = start_time();

    // Load: the file is checked and the dictionary read; the filter phase
    // rebuilds the part of the tree the query reaches.
    const std::string index_file = db_file + ".index";
    LabelMap labels;
    OCPTree database_tree;
    MappedIndex index;
    std::string problem;
    MappedIndex::Outcome loaded = index.load(index_file, labels, database_tree, problem);
    std::cout << end_time(phase) << '\t';
    if (loaded == MappedIndex::Outcome::damaged) {
        report_problem("Error reading index '" + index_file + "': damaged, " + problem + "; rebuild it with -b");
        // Emptied so that matches of an earlier search are not taken for the answer to this one.
        empty_matches();
        return false;
    }
    if (loaded == MappedIndex::Outcome::cannot_open) {
        report_problem("Error reading index '" + index_file + "': " + problem + "; build it with -b " + db_file);
        // The search goes on with an empty dictionary and an empty tree, so nothing from the
        // failed load can reach the filter.
        labels.ids.clear();
        database_tree.reset_root();
    } else {
        warn_if_older(index_file, db_file);
    }

    phase = start_time();
    std::ifstream query_stream;
    open_input(query_stream, query_file, "query", "the query has no graph");
    OCPTree query_tree;
    GraphReader_gff query_tree_reader(labels, query_stream);
    MstlGOnePathListener query_listener;
    MstlGraphVisitor visitor(&query_listener);
    // The limit of 4 is the one `build_index` walks the database with. The two have to agree, or
    // the query tree would hold paths of a length the index never recorded.
    BuildManager query_manager(query_tree, query_tree_reader, visitor, 4);
    query_manager.run();
    query_stream.close();
    std::cout << end_time(phase) << '\t';

    phase = start_time();
    CandidateSet candidates;
    DefaultOCPTMatchingListener filter(candidates);
    // Wraps the filter so that a database node has its graph entries before `filter` looks at
    // them.
    EntryLoadingListener filter_on_index(index, filter);
    // Has to come before the match, which walks the database tree; without a loaded index the tree
    // stays empty.
    if (loaded == MappedIndex::Outcome::loaded) index.reach(query_tree, database_tree);
    query_tree.match(database_tree, filter_on_index);
    std::cout << end_time(phase) << '\t';

    std::ifstream db_stream;
    open_input(db_stream, db_file, "database", "no candidate can be verified");
    GraphReader_gff database_reader(labels, db_stream);
    // The first query stream was used up building the tree, so verification reads the file again
    // from the start.
    std::ifstream pattern_stream(query_file);
    GraphReader_gff query_reader(labels, pattern_stream);

    phase = start_time();
    MstlGraph query_graph(0);
    // One read only: verification uses the first graph of the query file.
    query_reader.readGraph(&query_graph);
    // Checked before the query is handed to the matching code, which has fixed limits on nodes and
    // edges.
    std::string too_large = matching_limit_exceeded(query_graph);
    if (!too_large.empty()) {
        report_problem("Error in query '" + query_file + "': its first graph cannot be searched, " + too_large);
        empty_matches();
        return false;
    }
    std::ofstream matches(kMatchesFile, std::ios::trunc);
    if (!matches.is_open()) report_problem(std::string("Error writing '") + kMatchesFile + "': " + last_os_error());
    {
        // The block ends the manager's life before the stream it was given is flushed and closed.
        MatchManager manager(query_graph, database_reader, matches);
        manager.run(candidates);
    }
    // Buffered output can fail as late as here, for example on a full disk, so the state is tested
    // only after the flush and the close.
    matches.flush();
    matches.close();
    if (matches.fail()) report_problem(std::string("Error writing '") + kMatchesFile + "': the matches could not all be written");
    std::cout << end_time(phase) << '\t';

    std::cout << end_time(total) << '\n';
    return true;
}
