/*
 * Writes, recognises and reads the manifest, a tab-separated text that lists a database's shards
 * with the graph range, size, time and fingerprint of each. parse_manifest accepts only what
 * manifest_text would lay out: a version line, a column line, shards whose graph ranges follow on
 * from one another, and an end line with their count. read_manifest wraps it with the file access
 * and the folder that shard names are relative to. The checks return a text saying what is wrong,
 * and an empty text means that nothing is. shard_file_problem later compares a shard on disk with
 * its recorded stamp.
 */
#include "omvik/shards/manifest.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>

#include "engine/io/fd_io.h"
#include "engine/io/fingerprint.h"
#include "engine/io/input_file.h"
#include "engine/io/problem.h"
#include "engine/io/replacing_file.h"

namespace omvik {

namespace {

// Ends before the version, so that a manifest of another version can be told from a file that is
// no manifest.
constexpr std::string_view kFirstLinePrefix = "omvik-manifest\t";
constexpr std::string_view kVersion = "1";
constexpr std::string_view kColumns = "shard\tfirst_graph\tgraphs\tbytes\tmodified\tfingerprint";
constexpr std::string_view kEnd = "end\t";
// Far beyond any collection's manifest; a larger file is something else.
constexpr uint64_t kLargestManifest = uint64_t{1} << 28;
// 2147483647, the largest int32_t.
constexpr uint64_t kMostGraphsPerShard = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

// Gives one field more than there are separators, empty ones included: "a\t\tb" gives three and an
// empty line gives one. The fields are views into `line`, whose text must outlive them.
std::vector<std::string_view> split(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        std::size_t end = line.find(separator, start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

// Plain decimal digits, no sign, no leading zero, at most `most`.
bool read_number(std::string_view text, uint64_t most, uint64_t& value) {
    // "0" passes and "007" does not, so that each number has a single spelling.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports a number too large for 64 bits as an error, so `value` is compared with
    // `most` only when it holds the true number.
    return error == std::errc() && end == text.data() + text.size() && value <= most;
}

// Takes exactly what modified_text writes: "5.000000007" is 5 seconds and 7 nanoseconds. The
// fraction needs its nine digits, leading zeros included, and so cannot go through read_number;
// nine digits always fit the 32-bit field.
bool read_modified(std::string_view text, FileStamp& stamp) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || text.size() - dot - 1 != 9) return false;
    uint64_t seconds = 0, nanoseconds = 0;
    const std::string_view fraction = text.substr(dot + 1);
    for (char c : fraction)
        if (c < '0' || c > '9') return false;
    std::from_chars(fraction.data(), fraction.data() + fraction.size(), nanoseconds);
    if (!read_number(text.substr(0, dot), static_cast<uint64_t>(std::numeric_limits<int64_t>::max()), seconds))
        return false;
    stamp.seconds = static_cast<int64_t>(seconds);
    stamp.nanoseconds = static_cast<uint32_t>(nanoseconds);
    return true;
}

// What is wrong with the shard line `fields`, which follows shards whose
// graphs add up to `first_graph`; empty when nothing is.
std::string read_shard(const std::vector<std::string_view>& fields, uint64_t first_graph, ManifestShard& shard) {
    if (fields.size() != 6) return "a shard line has 6 fields, this one " + std::to_string(fields.size());
    shard.name.assign(fields[0]);
    if (!is_folder_file_name(fields[0]))
        return "the shard name '" + shard.name +
               "' is not a file of the manifest's own folder (it must not be empty, hold a '/', a \"..\" or a control "
               "byte)";
    uint64_t first = 0;
    // The ranges may leave no gap and not overlap: after a shard with first graph 0 and 5 graphs,
    // the next must say 5, even if the first one's successor is itself empty.
    if (!read_number(fields[1], std::numeric_limits<uint64_t>::max(), first) || first != first_graph)
        return "the shard's first graph is '" + std::string(fields[1]) + "', the shards before it end at graph " +
               std::to_string(first_graph);
    if (!read_number(fields[2], kMostGraphsPerShard, shard.graphs))
        return "the graph count '" + std::string(fields[2]) + "' is not a number from 0 to " +
               std::to_string(kMostGraphsPerShard);
    // Written as a subtraction so that the sum cannot overflow. It relies on `first` being within
    // the limit, which holds because it equals the checked end of the shards before it, starting
    // from 0.
    if (shard.graphs > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) - first)
        return "the graph numbers run beyond 2^63 - 1";
    shard.first_graph = static_cast<int64_t>(first);
    if (!read_number(fields[3], std::numeric_limits<uint64_t>::max(), shard.stamp.size))
        return "the size '" + std::string(fields[3]) + "' is not a number of bytes";
    if (!read_modified(fields[4], shard.stamp))
        return "the modification time '" + std::string(fields[4]) + "' is not seconds.nanoseconds";
    if (!is_fingerprint_text(fields[5]))
        return "the fingerprint '" + std::string(fields[5]) + "' is not crc32: and eight hex digits";
    shard.fingerprint.assign(fields[5]);
    return {};
}

std::string at_line(std::size_t line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

}  // namespace

std::string modified_text(const FileStamp& stamp) {
    char text[40];
    // The padding to nine digits matters: 7 nanoseconds must read ".000000007", as ".7" would be
    // refused on reading.
    std::snprintf(text, sizeof text, "%lld.%09u", static_cast<long long>(stamp.seconds), stamp.nanoseconds);
    return text;
}

// Called after a stamp could not be taken: opens the file again just to learn why. If it opens
// this time, only the general reason is left to give.
std::string unstamped_reason(const std::string& path) {
    InputFailure failure;
    const int fd = open_regular_file(path, failure);
    if (fd >= 0) {
        ::close(fd);
        return "cannot be examined";
    }
    return failure.kind == InputFailure::Kind::missing ? "missing (" + failure.detail + ")" : failure.detail;
}

int64_t Manifest::graphs() const {
    // As the ranges are contiguous, the end of the last one is the total: a last shard from graph
    // 10 with 4 graphs gives 14.
    return shards.empty() ? 0 : shards.back().first_graph + static_cast<int64_t>(shards.back().graphs);
}

bool is_folder_file_name(std::string_view name) {
    // ".." is refused anywhere in the name, so "a..b" fails as well.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos)
        return false;
    // A tab or newline in a name would break the manifest's lines into wrong fields. The cast
    // keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and so as control
    // bytes.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return name != ".";
}

// Looks at the first bytes only and leaves the version alone, so that a manifest of an unknown
// version still counts as one and parse_manifest can say what is wrong with it.
bool is_manifest(const std::string& path) {
    InputFailure failure;
    int fd = open_regular_file(path, failure);
    if (fd < 0) return false;
    char start[kFirstLinePrefix.size()];
    std::size_t got = 0;
    // One read may bring fewer bytes than asked for. A file shorter than the prefix leaves a
    // shorter text, which does not compare equal.
    while (got < sizeof start) {
        const ssize_t read = read_some(fd, start + got, sizeof start - got);
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    ::close(fd);
    return std::string_view(start, got) == kFirstLinePrefix;
}

// `shards` is emptied first and filled as lines are accepted, so after a problem it may hold the
// shards before the bad line; use it only when the result is empty.
std::string parse_manifest(std::string_view text, std::vector<ManifestShard>& shards) {
    shards.clear();
    if (text.empty()) return "empty, not a manifest";
    if (text.back() != '\n') return "cut short: its last line has no end";
    // The final newline is left out, as it would otherwise give one more, empty line.
    std::vector<std::string_view> lines = split(text.substr(0, text.size() - 1), '\n');
    if (lines[0].substr(0, kFirstLinePrefix.size()) != kFirstLinePrefix)
        return at_line(1, "not a manifest: it does not begin with 'omvik-manifest<TAB>1'");
    // Tested before the version, since "1\r" would otherwise be reported as an unknown version.
    if (lines[0].back() == '\r')
        return at_line(1, "ends with a carriage return: the manifest has Windows line ends (CRLF); give it back its "
                          "'\\n' line ends (dos2unix)");
    const std::string_view version = lines[0].substr(kFirstLinePrefix.size());
    if (version != kVersion)
        return at_line(1, "manifest version '" + std::string(version) + "' is not one this omvik reads (1)");
    if (lines.size() < 2 || lines[1] != kColumns)
        return at_line(2, "the columns are not 'shard first_graph graphs bytes modified fingerprint'");
    std::set<std::string_view> names;
    uint64_t next_graph = 0;
    std::size_t line = 2;
    // `line` counts from 0 and messages from 1, hence the `line + 1` in them.
    for (; line < lines.size() && lines[line].substr(0, kEnd.size()) != kEnd; ++line) {
        ManifestShard shard;
        std::string problem = read_shard(split(lines[line], '\t'), next_graph, shard);
        if (!problem.empty()) return at_line(line + 1, problem);
        // The set holds views into `text`, not into shard.name: the shard is moved into the vector
        // below, which could leave a view of its name dangling.
        if (!names.insert(lines[line].substr(0, lines[line].find('\t'))).second)
            return at_line(line + 1, "the shard '" + shard.name + "' is named twice");
        next_graph = static_cast<uint64_t>(shard.first_graph) + shard.graphs;
        shards.push_back(std::move(shard));
    }
    if (line == lines.size()) return "cut short: no 'end' line after the shards";
    uint64_t count = 0;
    // The count shows lines lost or added in the middle: "end\t3" after two shard lines is
    // refused.
    if (!read_number(lines[line].substr(kEnd.size()), std::numeric_limits<uint64_t>::max(), count) ||
        count != shards.size())
        return at_line(line + 1, "the end line counts '" + std::string(lines[line].substr(kEnd.size())) + "' shards, " +
                                     std::to_string(shards.size()) + " are listed");
    if (shards.empty()) return at_line(line + 1, "the manifest lists no shard");
    if (line + 1 != lines.size()) return at_line(line + 2, "lines follow the end line");
    return {};
}

// The inverse of parse_manifest, without its checks: names, ranges and fingerprints have to be
// valid already for the text to be read back.
std::string manifest_text(const std::vector<ManifestShard>& shards) {
    std::string text = std::string(kFirstLinePrefix) + std::string(kVersion) + "\n" + std::string(kColumns) + "\n";
    for (const ManifestShard& shard : shards)
        text += shard.name + "\t" + std::to_string(shard.first_graph) + "\t" + std::to_string(shard.graphs) + "\t" +
                std::to_string(shard.stamp.size) + "\t" + modified_text(shard.stamp) + "\t" + shard.fingerprint + "\n";
    return text + std::string(kEnd) + std::to_string(shards.size()) + "\n";
}

std::string read_manifest(const std::string& path, Manifest& manifest) {
    InputFailure failure;
    int fd = open_regular_file(path, failure);
    if (fd < 0) return failure.detail;
    std::string text;
    char block[1 << 16];
    for (;;) {
        const ssize_t got = read_some(fd, block, sizeof block);
        if (got < 0) {
            // The message is made before the descriptor is closed, because close may change errno.
            std::string problem = Problem::from_errno("cannot read it").text();
            ::close(fd);
            return problem;
        }
        if (got == 0) break;
        text.append(block, static_cast<std::size_t>(got));
        // Checked block by block, so that a huge file is given up soon after the limit and not
        // read whole into memory.
        if (text.size() > kLargestManifest) {
            ::close(fd);
            return "too large to be a manifest";
        }
    }
    ::close(fd);
    std::string problem = parse_manifest(text, manifest.shards);
    if (!problem.empty()) return problem;
    manifest.path = path;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent path; its shards then lie in the working folder.
    manifest.folder = folder.empty() ? "." : folder.string();
    // Computed over the exact bytes read, so that any edit to the text, even one that still
    // parses, goes into the identity.
    Fingerprint identity;
    identity.add(text);
    manifest.identity = identity.text();
    return {};
}

Problem write_manifest(const std::string& path, const std::vector<ManifestShard>& shards) {
    const std::string text = manifest_text(shards);
    return write_replacing(path, [&](OutputBuffer& out) { out.put(text.data(), text.size()); });
}

// Compares size and time only, without reading the shard's bytes against its fingerprint.
std::string shard_file_problem(const Manifest& manifest, std::size_t shard) {
    FileStamp found;
    if (!stamp_of(manifest.shard_path(shard), found)) return unstamped_reason(manifest.shard_path(shard));
    const FileStamp& recorded = manifest.shards[shard].stamp;
    // A copy through a tool or file system that keeps whole seconds (rsync
    // under protocol 30, as GNU parallel's transfers run it) leaves no
    // nanoseconds: the seconds alone then tell.
    const bool whole_seconds_copy = found.nanoseconds == 0 && found.seconds == recorded.seconds;
    // With a recorded time of 100.250000000 and the same size, a file at 100.000000000 passes as a
    // whole-second copy, while one at 101.000000000 or 100.300000000 does not.
    if (found.size == recorded.size && (found == recorded || whole_seconds_copy)) return {};
    std::string what = "not the file the manifest records (" + std::to_string(recorded.size) + " bytes, modified " +
                       modified_text(recorded) + "; found " + std::to_string(found.size) + " bytes, modified " +
                       modified_text(found) + ")";
    // The same size and another time is most often a copy that did not keep times.
    if (found.size == recorded.size) what += "; a copy keeps the times with cp -p or rsync -t";
    return what;
}

}  // namespace omvik
