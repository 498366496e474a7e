#pragma once
// The subcommands of omvik. Each returns the exit status: 0 done (a query:
// at least one match), 1 no match, 2 a failure, 3 an incomplete answer.

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/chemistry_settings.h"

namespace omvik {

// The file name that stands for standard input, where a file is read.
inline constexpr const char* kStandardInput = "-";

// Whether a progress line is drawn on standard error.
struct ProgressChoice {
    bool forced = false;  // --progress
    bool quiet = false;   // --quiet
    // Forced, or standard error is a terminal; never when quiet.
    bool wanted() const { return !quiet && (forced || ::isatty(STDERR_FILENO) == 1); }
};

// How a database in another format than the text format is read, and where
// its conversion to the text format is kept.
struct SourceOptions {
    std::string from;   // --from: its format; empty: told by its name, else by its first bytes
    std::string cache;  // --cache DIR; empty: beside the database
    ChemistrySettings chemistry;
};

// omvik convert: a graph file written in another format.
struct ConvertOptions {
    std::string input;
    std::string output;  // "-" is standard output
    std::string from;    // empty: told by the input's name, else by its first bytes
    std::string to;      // empty: told by the output's name
    ChemistrySettings chemistry;
    unsigned threads = 1;
    bool strict = false;  // a record that gives no graph fails the conversion
    bool quiet = false;
};

struct BuildOptions {
    std::string db;
    SourceOptions source;
    bool partial = false;
    bool strict = false;
    unsigned threads = 1;  // 1: read and walk the graphs in this thread alone
    ProgressChoice progress;
    // Of a manifest: print each shard's command instead (--plan), or build
    // one shard alone (--shard I; -1 every shard). -j given on the command
    // line, so that a plan passes it on.
    bool plan = false;
    int64_t shard = -1;
    bool jobs_given = false;
};

// Whether a query's edge labels are matched (the default) or ignored.
enum class EdgeLabelRule { match, ignore };

struct QueryOptions {
    std::string db;
    SourceOptions source;
    std::vector<std::string> query_files;  // "-" is standard input
    std::string query_from;                // --query-from: their format; empty: told as a database's is
    std::vector<std::string> smiles;       // --smiles: query graphs after the files' graphs
    std::string output;                    // empty: standard output
    std::string format = "tsv";
    bool graphs = false;
    bool records = false;  // --records: each graph with a match as its record in the database's file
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
    EdgeLabelRule edge_labels = EdgeLabelRule::match;
    unsigned threads = 1;
    ProgressChoice progress;
    // Of a manifest: print each shard's command instead (--plan), answer one
    // shard alone (--shard I; -1 every shard), write each shard's answer as
    // DIR/runs/NAME/shard-<i>.tsv (--run NAME).
    bool plan = false;
    int64_t shard = -1;
    std::string run;
    bool jobs_given = false;
};

// omvik shard: a database cut into shards, or one more shard for a manifest.
struct ShardOptions {
    std::string db;                 // the database; with --append, the manifest
    SourceOptions source;           // of the database, or of NEW
    unsigned threads = 1;           // to convert a SMILES or SD database with
    uint64_t into = 0;              // --into K
    uint64_t graphs_per_shard = 0;  // --graphs-per-shard N
    std::string output;             // -o DIR
    std::string append;             // --append NEW
    bool strict = false;
    ProgressChoice progress;
};

// omvik merge: the shard results of a run joined into one answer.
struct MergeOptions {
    std::string manifest;
    std::string run;     // empty: the newest run
    std::string output;  // empty: standard output
    std::string stats;
};

struct InfoOptions {
    std::string db;
    SourceOptions source;
    unsigned threads = 1;  // to convert a SMILES or SD database with
    std::string format = "tsv";
    bool check = false;  // read and check every byte of the index and what lies beside it
};

int run_build(const BuildOptions& options);
int run_query(const QueryOptions& options);
int run_info(const InfoOptions& options);
int run_convert(const ConvertOptions& options);
int run_shard(const ShardOptions& options);
int run_merge(const MergeOptions& options);

}  // namespace omvik
