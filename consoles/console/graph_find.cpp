#include <fstream>
#include <iostream>
#include <new>

#include "consoles/common/diagnostics.h"
#include "consoles/common/timing.h"
#include "consoles/console/commands.h"
#include "consoles/console/match_manager.h"
#include "consoles/console/target_stream.h"
#include "engine/io/file_stamp.h"
#include "engine/io/input_file.h"
#include "engine/io/replacing_file.h"
#include "engine/paths/ocp_tree.h"
#include "engine/query/candidate_search.h"
#include "engine/query/mapped_index.h"
#include "engine/reader/graph_reader.h"
#include "engine/reader/label_map.h"
#include "engine/verify/candidate_verification.h"

namespace {

const char* const kMatchesFile = "matches";

// The matches file is replaced whole or not at all, never through an entry
// that is not a regular file or a link; it need not reach the disk before
// the command ends.
omvik::ReplacingFile::Options matches_options() {
    omvik::ReplacingFile::Options options;
    options.durable = false;
    options.regular_target_only = true;
    return options;
}

bool matches_not_written(const omvik::Problem& problem) {
    omvik::report_problem(std::string("Error writing '") + kMatchesFile + "': " + problem.text());
    return false;
}

// Replaces the matches file with an empty one; false, said on standard
// error, when it cannot.
bool empty_matches() {
    omvik::Problem problem = omvik::write_replacing(kMatchesFile, [](omvik::OutputBuffer&) {}, matches_options());
    return !problem || matches_not_written(problem);
}

// Opens an input file, saying on standard error when it cannot be read.
void open_input(std::ifstream& in, const std::string& path, const std::string& role, const std::string& consequence) {
    omvik::InputFailure failure;
    if (!omvik::open_regular_input(path, in, failure))
        omvik::report_problem(omvik::reading_error(role, path, failure.detail + "; " + consequence));
}

void warn_if_older(const std::string& index_file, const std::string& db_file) {
    omvik::FileStamp index, db;
    if (!omvik::stamp_of_any(index_file, index) || !omvik::stamp_of_any(db_file, db)) return;
    if (omvik::modified_before(index, db))
        omvik::report_problem("Warning: index '" + index_file + "' is older than its database '" + db_file +
                       "'; rebuild it with -b if the database has changed");
}

// Searches the candidates for the query graph and writes every match to the
// matches file; false, said on standard error, when the file cannot be
// written whole.
bool verify(MstlGraph& query_graph, const std::string& db_file, LabelMap& labels, const CandidateSet& candidates) {
    std::ifstream db_stream;
    open_input(db_stream, db_file, "database", "no candidate can be verified");
    GraphReader_gff database_reader(labels, db_stream);

    omvik::ReplacingFile matches_file(kMatchesFile, matches_options());
    if (!matches_file.open()) return matches_not_written(matches_file.problem());
    omvik::TargetStream matches(matches_file);
    {
        MatchManager manager(query_graph, database_reader, matches);
        manager.run(candidates);
    }
    matches.flush();
    if (!matches) return matches_not_written(matches_file.problem() ? matches_file.problem() : omvik::Problem{"cannot write it", {}});
    if (!matches_file.commit()) return matches_not_written(matches_file.problem());
    return true;
}

}  // namespace

bool graph_find(const std::string& db_file, const std::string& query_file) {
    std::cout << db_file << '\t' << query_file << '\t';
    timeval total = start_time();
    timeval phase = start_time();
    const char* doing = "loading the index";
    try {
        // Load: the file is checked and the dictionary read; the filter phase
        // rebuilds the part of the tree the query reaches.
        const std::string index_file = db_file + ".index";
        LabelMap labels;
        OCPTree database_tree;
        omvik::MappedIndex index;
        const omvik::MappedIndex::Loaded loaded = index.load(index_file, labels, database_tree);
        const std::string problem = loaded.problem.text();
        std::cout << end_time(phase) << '\t';
        switch (loaded.outcome) {
            case omvik::MappedIndex::Outcome::damaged:
                omvik::report_problem(omvik::reading_error("index", index_file, "damaged, " + problem + "; rebuild it with -b"));
                empty_matches();
                return false;
            case omvik::MappedIndex::Outcome::cannot_read:
                omvik::report_problem(omvik::reading_error("index", index_file, problem + "; the query is not answered"));
                empty_matches();
                return false;
            case omvik::MappedIndex::Outcome::missing:
                omvik::report_problem(omvik::reading_error("index", index_file, problem + "; build it with -b " + db_file));
                labels.ids.clear();
                database_tree.reset_root();
                break;
            case omvik::MappedIndex::Outcome::loaded:
                warn_if_older(index_file, db_file);
                break;
        }

        // The query: its first graph is the one searched, so its size is
        // checked before any path of the query is walked.
        phase = start_time();
        doing = "reading the query";
        std::ifstream query_stream;
        open_input(query_stream, query_file, "query", "the query has no graph");
        MstlGraph query_graph(0);
        GraphReader_gff(labels, query_stream).readGraph(&query_graph);
        omvik::Problem too_large = omvik::matching_limit_exceeded(query_graph);
        if (too_large) {
            std::cout << end_time(phase) << '\t';
            phase = start_time();
            std::cout << end_time(phase) << '\t';
            omvik::report_problem("Error in query '" + query_file + "': its first graph cannot be searched, " + too_large.text());
            empty_matches();
            return false;
        }
        query_stream.clear();
        query_stream.seekg(0);

        doing = "walking the query's paths";
        OCPTree query_tree;
        GraphReader_gff query_tree_reader(labels, query_stream);
        omvik::build_query_tree(query_tree_reader, query_tree);
        query_stream.close();
        std::cout << end_time(phase) << '\t';

        phase = start_time();
        doing = "finding the candidates";
        bool indexed = loaded.outcome == omvik::MappedIndex::Outcome::loaded;
        CandidateSet candidates = omvik::find_candidates(query_tree, indexed ? &index : nullptr, database_tree);
        std::cout << end_time(phase) << '\t';

        phase = start_time();
        doing = "verifying the candidates";
        if (!verify(query_graph, db_file, labels, candidates)) return false;
        std::cout << end_time(phase) << '\t';
    } catch (const std::bad_alloc&) {
        omvik::report_problem("Error answering query '" + query_file + "': out of memory " + doing);
        return false;
    }
    std::cout << end_time(total) << '\n';
    return true;
}
