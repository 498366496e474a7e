#pragma once
// The conversions omvik makes itself, between the formats that need no
// RDKit: a gspan file to the text format or to gspan, a text database to
// gspan, and a text database to the text format, which copies its bytes as
// they are (a gzipped one decompressed). A graph that gspan or the text
// format cannot hold (a gspan record that breaks the format's rules, a text
// graph with a node only an edge names) is a bad record: one line on
// standard error, then skipped or failing the conversion as the job says.

#include <cstdint>
#include <string>

#include "engine/io/output_buffer.h"
#include "formats/file_format.h"
#include "formats/record_problem.h"
#include "formats/record_ranges.h"
#include "omvik/output/reporter.h"

namespace omvik {

struct GraphFileJob {
    std::string input;                      // ".gz": read through gzip
    GraphFormat from = GraphFormat::gspan;  // text or gspan
    GraphFormat to = GraphFormat::text;     // text or gspan
    BadRecordRule bad_records = BadRecordRule::skip;
};

struct ConversionCounts {
    uint64_t graphs = 0;
    uint64_t skipped = 0;
    bool copied = false;  // a text database copied as it is: only its bytes are counted
    uint64_t bytes = 0;
};

// Writes the conversion into `out`, and, when given, where each graph's
// record lies in a gspan input into `ranges`; false after a failure, which
// `report` has said (the input cannot be read, a text database cannot be
// read to its clean end, a bad record under a failing rule).
bool convert_graph_file(const GraphFileJob& job, OutputBuffer& out, const Reporter& report, ConversionCounts& counts,
                        RecordRangesWriter* ranges = nullptr);

// The same into the file `output`, and of a gspan input the ranges into
// the file `ranges` unless it is empty, each written through a temporary
// file renamed onto it only when all went well; says the summary unless
// `quiet`.
bool convert_graph_file_to(const GraphFileJob& job, const std::string& output, bool quiet, const Reporter& report,
                           const std::string& ranges = {});

}  // namespace omvik
