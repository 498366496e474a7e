// omvik merge: the shard results of a run (shard_results.h) joined into the
// answer one omvik query over the whole collection gives: the records of
// each query together, queries in order, and within a query the shards in
// order; totals added up over the shards; --limit cut in the joined order;
// --stats lines of each query summed over the shards. Every shard result is
// checked whole before a byte is written, so that a missing, incomplete or
// damaged one is refused by name and leaves no partial output.

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <map>
#include <memory>

#include "engine/io/file_stamp.h"
#include "engine/io/input_file.h"
#include "engine/io/line_reader.h"
#include "omvik/options.h"
#include "omvik/output/answer_output.h"
#include "omvik/output/exit_status.h"
#include "omvik/output/record_fields.h"
#include "omvik/output/reporter.h"
#include "omvik/output/stats_lines.h"
#include "omvik/shards/run_identity.h"
#include "omvik/shards/shard_results.h"
#include "omvik/shards/sharded_database.h"

namespace omvik {

namespace {

// The run folder of DIR/runs changed last (a shard result put in place
// touches it), or an empty string after saying there is none.
std::string newest_run(const Manifest& manifest, const Reporter& report) {
    const std::string folder = runs_folder(manifest);
    std::string newest;
    FileStamp newest_time;
    if (DIR* runs = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(runs)) {
            const std::string name = entry->d_name;
            struct stat info;
            if (!is_run_name(name) || ::stat((folder + "/" + name).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                continue;
            const FileStamp time = stamp_from_info(info);
            // Of runs changed in the same nanosecond, the last by name.
            const bool later = newest.empty() || modified_before(newest_time, time) ||
                               (!modified_before(time, newest_time) && name > newest);
            if (later) {
                newest = name;
                newest_time = time;
            }
        }
        ::closedir(runs);
    }
    if (newest.empty()) report.problem(folder, "holds no run: run the commands of `omvik query --plan` first");
    return newest;
}

// Every shard's result of the run opened into `fds` and checked against
// the manifest and each other; false after saying each one that cannot be
// merged. The files are read through these descriptors alone, so that a
// result put in place meanwhile is never merged unchecked.
bool check_results(const Manifest& manifest, const std::string& run, const Reporter& report, std::vector<int>& fds,
                   std::vector<ShardResult>& results) {
    bool all = true;
    results.resize(manifest.shards.size());
    const ShardResult* first = nullptr;
    for (std::size_t shard = 0; shard < manifest.shards.size(); ++shard) {
        const std::string path = shard_result_path(manifest, run, shard);
        const ShardResultTrailer& trailer = results[shard].trailer;
        InputFailure failure;
        const int fd = open_regular_file(path, failure);
        std::string problem;
        if (fd < 0) {
            FileStamp mark;
            if (failure.kind != InputFailure::Kind::missing)
                problem = failure.detail;
            else if (stamp_of(shard_failure_path(manifest, run, shard), mark))
                problem = "missing: its task failed (its messages are in the task's standard error)";
            else
                problem = "missing (its task has not finished, or was stopped)";
        } else {
            fds.push_back(fd);
            problem = check_shard_result(fd, results[shard]);
        }
        if (problem.empty()) {
            if (trailer.manifest != manifest.identity)
                problem = "answers another manifest than " + manifest.path + " (one since changed or replaced)";
            else if (trailer.shard != shard || trailer.shards != manifest.shards.size())
                problem = "is the result of shard " + std::to_string(trailer.shard) + " of " +
                          std::to_string(trailer.shards);
            else if (trailer.run != run)
                problem = "is a result of the run " + trailer.run;
            else if (trailer.first_graph != static_cast<uint64_t>(manifest.shards[shard].first_graph) ||
                     trailer.graphs != manifest.shards[shard].graphs)
                problem = "numbers other graphs than shard " + std::to_string(shard) + " of " + manifest.path;
            else if (first && !same_run_shape(trailer, first->trailer))
                problem = "answers other queries or options than " + shard_result_path(manifest, run, 0);
        }
        if (!problem.empty()) {
            report.problem(path, problem + "; rerun shard " + std::to_string(shard) + "'s command of the plan");
            all = false;
        } else if (!first) {
            first = &results[shard];
        }
    }
    return all;
}

// A shard result's records, read in order, one query's at a time.
class RecordCursor {
public:
    RecordCursor(int fd, const ShardResult& result)
        : lines_(fd, 0, result.trailer.record_bytes), format_(result.trailer.format) {
        advance();
    }
    bool has() const { return has_; }
    uint64_t query() const { return query_; }
    std::string_view line() const { return line_; }
    void advance() { has_ = lines_.next(line_) && record_query(line_, format_, query_); }

private:
    LineReader lines_;
    OutputFormat format_;
    std::string_view line_;
    uint64_t query_ = 0;
    bool has_ = false;
};

// The shards' records in the one-process order onto `out`, `found` said
// when a match was written; false after saying that a query's total
// cannot be summed (beyond 2^64 - 1 matches, which no true answer holds).
bool merge_records(std::vector<RecordCursor>& cursors, const ShardResultTrailer& trailer, OutputBuffer& out,
                   const Reporter& report, bool& found) {
    found = false;
    uint64_t lines = 0;
    auto put = [&](std::string_view line) {
        out.put(line.data(), line.size());
        out.put_byte('\n');
        ++lines;
    };
    const auto capped = [&] { return (trailer.limit > 0 && lines >= trailer.limit) || !out.ok(); };
    while (!capped()) {
        const RecordCursor* lowest = nullptr;
        for (const RecordCursor& cursor : cursors)
            if (cursor.has() && (!lowest || cursor.query() < lowest->query())) lowest = &cursor;
        if (!lowest) break;
        const uint64_t query = lowest->query();
        if (trailer.mode != ResultMode::total) {
            for (RecordCursor& cursor : cursors)
                for (; cursor.has() && cursor.query() == query && !capped(); cursor.advance()) {
                    put(cursor.line());
                    found = true;
                }
            continue;
        }
        // A query's total is every shard's total added up; a shard without
        // one (its answer cut by a timeout) leaves the query without one,
        // as one process leaves it.
        bool everywhere = true;
        uint64_t sum = 0;
        std::string head;
        for (RecordCursor& cursor : cursors) {
            if (!cursor.has() || cursor.query() != query) {
                everywhere = false;
                continue;
            }
            std::string_view own_head;
            uint64_t count = 0;
            split_total(cursor.line(), trailer.format, own_head, count);
            if (head.empty()) head.assign(own_head);
            if (count > std::numeric_limits<uint64_t>::max() - sum) {
                report.problem("the shards' totals of query " + std::to_string(query) +
                               " add up beyond 2^64 - 1 matches: an answer is not what its task wrote");
                return false;
            }
            sum += count;
            cursor.advance();
        }
        if (everywhere) {
            put(total_record(head, trailer.format, sum));
            found = found || sum > 0;
        }
    }
    return true;
}

void merge_stats(const std::vector<int>& fds, const std::vector<ShardResult>& results, OutputBuffer& out) {
    std::map<uint64_t, QueryStats> by_query;
    for (std::size_t shard = 0; shard < results.size(); ++shard) {
        LineReader lines(fds[shard], results[shard].trailer.record_bytes, results[shard].body_bytes);
        std::string_view line;
        QueryStats stats;
        while (lines.next(line))
            if (parse_stats_line(line, stats)) {
                auto [entry, added] = by_query.emplace(stats.query, stats);
                if (!added) entry->second.add(stats);
            }
    }
    for (const auto& [query, stats] : by_query) {
        const std::string line = stats_line(stats);
        out.put(line.data(), line.size());
    }
}

// The folder `path` is in, as a path to open.
std::string folder_of(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Room for one open file per shard beside the few any process holds.
void allow_open_files(std::size_t files) {
    struct rlimit limit;
    const rlim_t wanted = static_cast<rlim_t>(files) + 64;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int run_merge(const MergeOptions& options) {
    Reporter report;
    Manifest manifest;
    if (!open_manifest(options.manifest, "omvik merge", report, manifest)) return ExitStatus::kFailed;
    const std::string run = options.run.empty() ? newest_run(manifest, report) : options.run;
    if (run.empty()) return ExitStatus::kFailed;
    allow_open_files(manifest.shards.size());
    std::vector<int> fds;
    std::vector<ShardResult> results;
    int status = ExitStatus::kFailed;
    std::vector<std::size_t> every;
    select_shards(manifest, -1, report, every);
    // The shards' graph numbers rest on the manifest's counts, which a
    // result's trailer only repeats.
    if (check_shard_counts(manifest, every, report) && check_results(manifest, run, report, fds, results)) {
        // A merge killed in its rename leaves its temporary beside FILE, as
        // large as the answer: the next merge into that folder clears it.
        for (const std::string& file : {options.output, options.stats})
            if (!file.empty()) clear_abandoned_temporaries(folder_of(file));
        AnswerOutput output(options.output, options.stats);
        if (output.open(report)) {
            std::vector<RecordCursor> cursors;
            cursors.reserve(results.size());
            for (std::size_t shard = 0; shard < results.size(); ++shard) cursors.emplace_back(fds[shard], results[shard]);
            ExitStatus merged;
            bool found = false;
            if (!merge_records(cursors, results[0].trailer, output.records(), report, found)) merged.failed();
            if (found) merged.found();
            if (output.stats()) merge_stats(fds, results, *output.stats());
            for (const ShardResult& result : results)
                if (result.trailer.status == ExitStatus::kIncomplete) merged.incomplete();
            status = output.finish(merged.code(), found, report);
        }
    }
    for (int fd : fds) ::close(fd);
    return status;
}

}  // namespace omvik
