#pragma once
// A database given in another format than the text format (a gspan, SMILES
// or SD file, or any database gzipped) stands for its conversion: the text
// database IN.omvik.txt beside IN, or in --cache DIR as NAME.<hash>.omvik.txt
// (NAME IN's file name, the hash that of IN's absolute path), which build,
// query and info then use as they use any text database (its index is the
// conversion's name and ".index"). Beside it IN.omvik.stamp records what it was made
// from (conversion_stamp.h). A missing conversion is made; a stale one is
// remade when the command allows it, and refused otherwise.

#include <optional>
#include <string>

#include "formats/file_format.h"
#include "omvik/options.h"
#include "omvik/output/reporter.h"

namespace omvik {

struct ConversionChoice {
    unsigned threads = 1;       // for SMILES and SD files
    bool strict = false;        // a bad record fails the conversion
    bool remake_stale = false;  // a stale conversion is made again instead of refused
    bool quiet = true;          // no summary of the conversion
    std::string stale_advice;   // said after a refused stale conversion: what remakes it
};

// The text database `db` stands for: `db` itself when it is one, else its
// conversion, made first when needed. nullopt after a failure, said through
// `report`.
std::optional<std::string> text_database(const std::string& db, const SourceOptions& source,
                                         const ConversionChoice& choice, const Reporter& report);

// What the records of a database are copied from (omvik query --records).
struct RecordSource {
    std::string file;  // whose bytes are copied; ".gz": read through gzip
    GraphFormat format = GraphFormat::text;
    // The conversion's record ranges in `file`; empty: `file` is a text
    // database, whose graphs are its records.
    std::string ranges;
};

// Where the records of `db`, read as `source` says, lie: a text database
// itself (a gzipped one: its conversion), any other format the file with
// its conversion's ranges.
RecordSource record_source(const std::string& db, const SourceOptions& source);

// A command's options with the database replaced by the text database it
// stands for: build remakes a stale conversion, query with --build, info
// never.
std::optional<BuildOptions> with_text_database(const BuildOptions& options, const Reporter& report);
std::optional<QueryOptions> with_text_database(const QueryOptions& options, const Reporter& report);
std::optional<InfoOptions> with_text_database(const InfoOptions& options, const Reporter& report);

}  // namespace omvik
