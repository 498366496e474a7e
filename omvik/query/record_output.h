#pragma once
// omvik query --records: each database record with a match written as it
// stands in the database's file (an SD record with its data fields, a
// SMILES line, a gspan or text graph), once, in graph order, so that the
// output is a file of the database's format for the next tool. The hits are
// the graphs that the lines of a --graphs answer name ("Q<tab>G"), taken
// as the runner writes them, so that --limit, -j and the shards cut them
// as they cut --graphs.
//
// A record is its bytes, then a newline when they do not end in one. A
// SMILES file's title line comes before the first record, and a gspan
// file's "t # -1" once after the last; without a hit nothing is written. A
// text database's records are its graphs, each from its header up to the
// next one (the last up to where its reader stops); a converted file's lie
// where its conversion recorded them (record_ranges.h), read through gzip
// for a gzipped file, forward, once.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/output_buffer.h"
#include "omvik/convert/database_source.h"
#include "omvik/output/reporter.h"
#include "omvik/query/database_part.h"

namespace omvik {

class RecordOutput final : public ByteTarget {
public:
    // `sources[i]` holds the records of `parts[i]` (parts in the order of
    // their graph numbers); with `sources` empty each part's own text
    // database does.
    RecordOutput(const std::vector<DatabasePart*>& parts, std::vector<RecordSource> sources);

    // Takes the lines of a --graphs answer in TSV.
    bool write_bytes(const char* data, std::size_t size) override;

    // Writes the records of the graphs named into `out`; false after saying
    // what went wrong (a file that cannot be read, ranges that are damaged
    // or do not fit, a file shorter than its records).
    bool write_records(OutputBuffer& out, const Reporter& report);

private:
    std::vector<DatabasePart*> parts_;
    std::vector<RecordSource> sources_;
    std::string partial_line_;
    std::vector<int64_t> graphs_;
};

}  // namespace omvik
