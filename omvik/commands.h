#pragma once
// The subcommands of omvik. Each returns the exit status: 0 done (a query:
// at least one match), 1 no match, 2 a failure, 3 an incomplete answer.

#include <cstdint>
#include <string>
#include <vector>

namespace omvik {

// Whether a progress line is drawn on standard error.
struct ProgressChoice {
    bool forced = false;  // --progress
    bool quiet = false;   // --quiet
    bool wanted() const;  // forced, or standard error is a terminal; never when quiet
};

struct BuildOptions {
    std::string db;
    bool partial = false;
    bool strict = false;
    unsigned threads = 1;  // 1: read and walk the graphs in this thread alone
    ProgressChoice progress;
};

struct QueryOptions {
    std::string db;
    std::vector<std::string> query_files;  // "-" is standard input
    std::string output;                    // empty: standard output
    std::string format = "tsv";
    bool graphs = false;
    bool count = false;
    bool total = false;
    bool names = false;
    bool unique = false;
    uint64_t max_per_graph = 0;  // 0: no cap
    uint64_t limit = 0;          // 0: no cap
    double timeout = 0;          // seconds; 0: none
    std::string stats;
    bool build = false;
    bool strict = false;
    unsigned threads = 1;
    ProgressChoice progress;
};

struct InfoOptions {
    std::string db;
    std::string format = "tsv";
    bool check = false;  // read and check every byte of the index and what lies beside it
};

int run_build(const BuildOptions& options);
int run_query(const QueryOptions& options);
int run_info(const InfoOptions& options);

// Builds `db`'s index as `omvik build` does, saying what goes wrong through
// `report`; true when it was written. `summary` says the one-line summary.
class Reporter;
bool build_database_index(const BuildOptions& options, const Reporter& report, bool summary);

}  // namespace omvik
