#pragma once
// One shard's answer in a run, DIR/runs/NAME/shard-<i>.tsv, for omvik merge
// to join with the others'. The file holds, in order:
//   - the shard's result records, as `omvik query --shard i` writes them
//     (global graph numbers; with --limit no more than that many lines, a
//     bound the merge cuts again);
//   - one --stats line per query the shard answered (stats_lines.h);
//   - the trailer, one line of tab-separated fields:
//       omvik-shard-result  2  manifest=crc32:…  shard=3  of=7  run=NAME
//       options=crc32:…  queries=Q  first_graph=F  graphs=G  names=0
//       format=tsv  mode=matches  limit=0  status=0  records=N
//       record_bytes=B  stats=S  checksum=crc32:…  complete
//     the manifest's identity, the shard's number and the manifest's shard
//     count, the run's name, the fingerprint of the queries and options
//     (run_identity.h), the run's query count and the shard's graph
//     numbers (F to F + G - 1) that bound its records' numbers, what the
//     merge needs to put the records together (names 0 or 1, format, mode,
//     limit), the shard command's exit status (0, 1 or 3), how many record
//     lines and bytes and stats lines precede it, and the fingerprint of
//     every byte before it.
// The trailer is written last, and the file is put in place by a rename
// once complete: a task stopped midway leaves no file, and a file cut short
// or damaged later has no trailer that fits it.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/fingerprint.h"
#include "engine/io/output_buffer.h"
#include "omvik/output/result_writer.h"
#include "omvik/shards/manifest.h"

namespace omvik {

// DIR/runs, where the runs of a manifest's collection are kept.
std::string runs_folder(const Manifest& manifest);
// DIR/runs/NAME/shard-<i>.tsv.
std::string shard_result_path(const Manifest& manifest, const std::string& run, std::size_t shard);
// DIR/runs/NAME/shard-<i>.failed: stands while the last task of shard i
// failed, so that the merge can tell a failed task from one not finished.
std::string shard_failure_path(const Manifest& manifest, const std::string& run, std::size_t shard);

struct ShardResultTrailer {
    std::string manifest;
    uint64_t shard = 0;
    uint64_t shards = 0;
    std::string run;
    std::string options;
    uint64_t queries = 0;
    uint64_t first_graph = 0;
    uint64_t graphs = 0;
    bool names = false;  // TSV records then name their graph instead of numbering it
    OutputFormat format = OutputFormat::tsv;
    ResultMode mode = ResultMode::matches;
    uint64_t limit = 0;  // 0: none
    int status = 0;
    uint64_t records = 0;
    uint64_t record_bytes = 0;
    uint64_t stats = 0;
    std::string checksum;
};

// The trailer's line, with its '\n'.
std::string trailer_line(const ShardResultTrailer& trailer);

// Reads a trailer line given without its '\n'; false when it is not one.
bool parse_trailer(std::string_view line, ShardResultTrailer& trailer);

// The bytes a shard result holds before its trailer, counted on their way
// to `target`: lines, bytes and their fingerprint.
class CountingTarget final : public ByteTarget {
public:
    explicit CountingTarget(ByteTarget& target) : target_(target) {}
    bool write_bytes(const char* data, std::size_t size) override;

    uint64_t lines() const { return lines_; }
    uint64_t bytes() const { return bytes_; }
    std::string fingerprint() const { return fingerprint_.text(); }

private:
    ByteTarget& target_;
    uint64_t lines_ = 0;
    uint64_t bytes_ = 0;
    Fingerprint fingerprint_;
};

struct ShardResult {
    ShardResultTrailer trailer;
    uint64_t body_bytes = 0;  // the records and the stats lines
};

// Whether two results of one run would be put together the same way: the
// same queries, options and record shape.
bool same_run_shape(const ShardResultTrailer& a, const ShardResultTrailer& b);

// Reads the shard result open as `fd` whole and checks it against its
// trailer: the counts of record and stats lines and bytes, the
// fingerprint, every record a record of the trailer's format (query numbers
// below its query count and never going down, graph numbers within its
// shard's, one total per query in total mode) and every stats line one. An empty string, or what is wrong ("cut short: …",
// "damaged: …").
std::string check_shard_result(int fd, ShardResult& result);

}  // namespace omvik
