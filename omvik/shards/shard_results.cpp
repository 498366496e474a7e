/*
 * Builds the paths of a run's shard files, and writes, parses and checks the trailer that vouches
 * for a shard result. trailer_line and parse_trailer hold the same keys in the same order, so a
 * change to one must be made in the other. check_shard_result works from the end: it finds the
 * last line, parses it, then reads the body from byte 0 and holds it against the trailer's counts
 * and checksum. CountingTarget gathers such counts while bytes are being written. The checks
 * return their finding as text, empty when nothing is wrong.
 */
#include "omvik/shards/shard_results.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/io/fd_io.h"
#include "engine/io/file_stamp.h"
#include "engine/io/line_reader.h"
#include "omvik/output/record_fields.h"
#include "omvik/output/stats_lines.h"
#include "omvik/shards/run_identity.h"

namespace omvik {

namespace {

constexpr std::string_view kTag = "omvik-shard-result";
constexpr std::string_view kVersion = "2";
// Closes the trailer, so that a line cut within its last fields is refused even if the rest would
// parse.
constexpr std::string_view kComplete = "complete";
// No trailer is longer: a run name is short, every other field bounded.
constexpr std::size_t kLongestTrailer = 1024;

const char* format_name(OutputFormat format) { return format == OutputFormat::jsonl ? "jsonl" : "tsv"; }

// The switch has no default, so a compiler can warn when a new mode is given no name here.
const char* mode_name(ResultMode mode) {
    switch (mode) {
        case ResultMode::matches: return "matches";
        case ResultMode::graphs: return "graphs";
        case ResultMode::count: return "count";
        case ResultMode::total: return "total";
    }
    return "matches";
}

bool read_format(std::string_view text, OutputFormat& format) {
    if (text == "tsv") format = OutputFormat::tsv;
    else if (text == "jsonl") format = OutputFormat::jsonl;
    else return false;
    return true;
}

// Compares with mode_name's own words, so reading and writing cannot drift apart; a new mode must
// join this list to be read back.
bool read_mode(std::string_view text, ResultMode& mode) {
    for (ResultMode each : {ResultMode::matches, ResultMode::graphs, ResultMode::count, ResultMode::total})
        if (text == mode_name(each)) {
            mode = each;
            return true;
        }
    return false;
}

// Admits one spelling for each number: "0" passes, while "007", "+7", "-7", "7x" and anything
// above 2^64 - 1 fail.
bool read_count(std::string_view text, uint64_t& value) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The fields of a trailer after its tag and version, "key=value" each.
class TrailerFields {
public:
    // Keeps a view, as do the fields handed out, so the line's bytes must outlive both.
    explicit TrailerFields(std::string_view line) : rest_(line) {}

    // The value of the next field, which must be `key`.
    bool take(std::string_view key, std::string_view& value) {
        std::string_view field;
        // The size test guards the index after it. For key "shard", "shard=3" gives "3", while
        // "shards=3" fails because an 's' stands where the '=' must be. The field is used up even
        // on failure, so no second key can be tried on it.
        if (!next(field) || field.substr(0, key.size()) != key || field.size() <= key.size() || field[key.size()] != '=')
            return false;
        value = field.substr(key.size() + 1);
        return true;
    }
    bool take_count(std::string_view key, uint64_t& value) {
        std::string_view text;
        return take(key, text) && read_count(text, value);
    }
    bool next(std::string_view& field) {
        if (done_) return false;
        const std::size_t tab = rest_.find('\t');
        field = rest_.substr(0, tab);
        // Set along with the last field, so at_end() is true as soon as that one is taken. A tab
        // at the line's end still yields one more, empty field.
        if (tab == std::string_view::npos) done_ = true;
        else rest_.remove_prefix(tab + 1);
        return true;
    }
    bool at_end() const { return done_; }

private:
    std::string_view rest_;
    bool done_ = false;
};

}  // namespace

std::string runs_folder(const Manifest& manifest) { return manifest.folder + "/runs"; }

// `run` goes into the path unaltered, so it has to satisfy is_run_name, which admits no '/'.
std::string shard_result_path(const Manifest& manifest, const std::string& run, std::size_t shard) {
    return runs_folder(manifest) + "/" + run + "/shard-" + std::to_string(shard) + ".tsv";
}

std::string shard_failure_path(const Manifest& manifest, const std::string& run, std::size_t shard) {
    return runs_folder(manifest) + "/" + run + "/shard-" + std::to_string(shard) + ".failed";
}

// Nothing is escaped, so the text fields must hold no tab or '\n'. The line must also stay within
// kLongestTrailer, '\n' included, or last_line will not find it.
std::string trailer_line(const ShardResultTrailer& t) {
    return std::string(kTag) + "\t" + std::string(kVersion) + "\tmanifest=" + t.manifest + "\tshard=" +
           std::to_string(t.shard) + "\tof=" + std::to_string(t.shards) + "\trun=" + t.run + "\toptions=" + t.options +
           "\tqueries=" + std::to_string(t.queries) + "\tfirst_graph=" + std::to_string(t.first_graph) +
           "\tgraphs=" + std::to_string(t.graphs) + "\tnames=" + (t.names ? "1" : "0") + "\tformat=" + format_name(t.format) + "\tmode=" + mode_name(t.mode) + "\tlimit=" + std::to_string(t.limit) +
           "\tstatus=" + std::to_string(t.status) + "\trecords=" + std::to_string(t.records) +
           "\trecord_bytes=" + std::to_string(t.record_bytes) + "\tstats=" + std::to_string(t.stats) +
           "\tchecksum=" + t.checksum + "\t" + std::string(kComplete) + "\n";
}

// Numbers, format and mode go into `t` as they are read, so after a false return `t` may be half
// changed and must not be used.
bool parse_trailer(std::string_view line, ShardResultTrailer& t) {
    TrailerFields fields(line);
    std::string_view tag, version, manifest, run, options, format, mode, checksum, complete;
    uint64_t status = 0;
    if (!fields.next(tag) || tag != kTag || !fields.next(version) || version != kVersion) return false;
    if (!fields.take("manifest", manifest) || !is_fingerprint_text(manifest)) return false;
    // Also refuses of=0, since no shard number is below it.
    if (!fields.take_count("shard", t.shard) || !fields.take_count("of", t.shards) || t.shard >= t.shards) return false;
    if (!fields.take("run", run) || !is_run_name(run)) return false;
    if (!fields.take("options", options) || !is_fingerprint_text(options)) return false;
    uint64_t names = 0;
    // Bounding graphs by what first_graph leaves keeps their sum from wrapping, which line_problem
    // relies on when it prints the shard's last graph.
    if (!fields.take_count("queries", t.queries) || !fields.take_count("first_graph", t.first_graph) ||
        !fields.take_count("graphs", t.graphs) || t.graphs > std::numeric_limits<uint64_t>::max() - t.first_graph ||
        !fields.take_count("names", names) || names > 1)
        return false;
    t.names = names == 1;
    if (!fields.take("format", format) || !read_format(format, t.format)) return false;
    if (!fields.take("mode", mode) || !read_mode(mode, t.mode)) return false;
    if (!fields.take_count("limit", t.limit)) return false;
    if (!fields.take_count("status", status) || (status != 0 && status != 1 && status != 3)) return false;
    if (!fields.take_count("records", t.records) || !fields.take_count("record_bytes", t.record_bytes) ||
        !fields.take_count("stats", t.stats))
        return false;
    if (!fields.take("checksum", checksum) || !is_fingerprint_text(checksum)) return false;
    // `complete` must be the very last field: one more field, or just a tab after it, is refused.
    if (!fields.next(complete) || complete != kComplete || !fields.at_end()) return false;
    t.manifest.assign(manifest);
    t.run.assign(run);
    t.options.assign(options);
    t.status = static_cast<int>(status);
    t.checksum.assign(checksum);
    return true;
}

// The manifest, run name and shard numbers are not compared here; a caller that needs them equal
// must check them itself.
bool same_run_shape(const ShardResultTrailer& a, const ShardResultTrailer& b) {
    return a.options == b.options && a.queries == b.queries && a.names == b.names && a.format == b.format &&
           a.mode == b.mode && a.limit == b.limit;
}

// Counting '\n' bytes makes the result independent of how the data is split into calls. The counts
// are raised before the write is tried, so they describe the target only if every call returned
// true.
bool CountingTarget::write_bytes(const char* data, std::size_t size) {
    lines_ += static_cast<uint64_t>(std::count(data, data + size, '\n'));
    bytes_ += size;
    fingerprint_.add(data, size);
    return target_.write_bytes(data, size);
}

namespace {

// The last line of the file `fd` of `size` bytes, which must end with a
// '\n': the trailer's place. Empty when there is none that short.
std::string last_line(int fd, uint64_t size) {
    // The extra byte is for the '\n' that ends the line before the trailer. Of 5000 bytes, the
    // last 1025 are read, from offset 3975. The size must not be 0, since bytes.back() needs a
    // byte.
    const std::size_t tail = static_cast<std::size_t>(std::min<uint64_t>(size, kLongestTrailer + 1));
    std::vector<char> bytes(tail);
    if (pread_all(fd, bytes.data(), tail, size - tail, "cannot read it")) return {};
    if (bytes.back() != '\n') return {};
    const std::string_view text(bytes.data(), tail - 1);
    const std::size_t start = text.rfind('\n');
    // With no earlier '\n' the line is whole only if the tail is the entire file, as when a shard
    // has neither records nor stats.
    if (start == std::string_view::npos && tail < size) return {};
    return std::string(text.substr(start == std::string_view::npos ? 0 : start + 1));
}

// What is wrong with record or stats line `number` (from 1), or empty.
std::string line_problem(const ShardResultTrailer& t, uint64_t number, std::string_view line, uint64_t bytes_so_far,
                         uint64_t& previous_query) {
    if (number > t.records) {
        QueryStats stats;
        return parse_stats_line(line, stats) ? "" : "damaged: line " + std::to_string(number) + " is not a stats line";
    }
    uint64_t query = 0, total = 0, graph = 0;
    std::string_view head;
    if (!record_query(line, t.format, query)) return "damaged: line " + std::to_string(number) + " is not a result record";
    if (query >= t.queries)
        return "damaged: line " + std::to_string(number) + " answers query " + std::to_string(query) + ", the run has " +
               std::to_string(t.queries);
    // Totals belong to no graph, and TSV records with names carry no number to check; JSONL
    // records are checked even with names.
    const bool numbered = t.mode != ResultMode::total && (t.format == OutputFormat::jsonl || !t.names);
    // Testing the lower bound first keeps the subtraction from wrapping. With first_graph=286 and
    // graphs=314, graph 599 gives 313 and passes, 600 gives 314 and is refused.
    if (numbered && (!record_graph(line, t.format, graph) || graph < t.first_graph || graph - t.first_graph >= t.graphs))
        return "damaged: line " + std::to_string(number) + " is not a record of one of the shard's graphs (" +
               (t.graphs == 0 ? std::string("it has none")
                              : std::to_string(t.first_graph) + " to " + std::to_string(t.first_graph + t.graphs - 1)) +
               ")";
    const bool repeated_total = t.mode == ResultMode::total && number > 1 && query == previous_query;
    if ((number > 1 && query < previous_query) || repeated_total ||
        (t.mode == ResultMode::total && !split_total(line, t.format, head, total)))
        return "damaged: line " + std::to_string(number) + " is out of the order of the queries";
    previous_query = query;
    // Checked at the last record, where the running count must equal the offset at which the stats
    // lines begin.
    if (number == t.records && bytes_so_far != t.record_bytes)
        return "damaged: its records are not the " + std::to_string(t.record_bytes) + " bytes its trailer says";
    return {};
}

// Checks the lines before the trailer against it; empty or what is wrong.
// The line count and the checksum speak first: a file damaged on the way
// is said so, whatever its lines then look like.
std::string check_body(int fd, const ShardResult& result) {
    const ShardResultTrailer& t = result.trailer;
    LineReader lines(fd, 0, result.body_bytes);
    uint64_t count = 0, bytes = 0, previous_query = 0;
    std::string first_problem;
    std::string_view line;
    while (lines.next(line)) {
        // The 1 stands for the '\n', which the view leaves out.
        bytes += line.size() + 1;
        ++count;
        // Only the first finding is kept, but reading goes on to the end, because the line count
        // below needs every line.
        if (first_problem.empty()) first_problem = line_problem(t, count, line, bytes, previous_query);
    }
    if (lines.failed()) return "cannot read it";
    if (count != t.records + t.stats)
        return "damaged: it holds " + std::to_string(count) + " lines before its trailer, which counts " +
               std::to_string(t.records + t.stats);
    if (fingerprint_range(fd, 0, result.body_bytes) != t.checksum)
        return "damaged: its bytes do not match its trailer's checksum";
    // line_problem compares the bytes at the last record, a line that does not exist when records
    // is 0, so that case is settled here.
    if (t.records == 0 && t.record_bytes != 0) return "damaged: its trailer counts record bytes but no record";
    return first_problem;
}

}  // namespace

std::string check_shard_result(int fd, ShardResult& result) {
    FileStamp stamp;
    if (!stamp_of_open(fd, stamp)) return "cannot be examined";
    // Must come before last_line, which needs at least one byte.
    if (stamp.size == 0) return "cut short: it is empty, without a trailer";
    const uint64_t size = stamp.size;
    const std::string trailer = last_line(fd, size);
    if (trailer.empty() || !parse_trailer(trailer, result.trailer)) return "cut short: it does not end with a trailer";
    // The 1 is the trailer's own '\n', which last_line dropped: 5000 bytes with a trailer of 300
    // characters leave a body of 4699.
    result.body_bytes = size - trailer.size() - 1;
    return check_body(fd, result);
}

}  // namespace omvik
