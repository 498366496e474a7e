#include "omvik/convert/database_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/io/file_stamp.h"
#include "engine/io/fingerprint.h"
#include "engine/io/input_file.h"
#include "engine/io/problem.h"
#include "engine/io/replacing_file.h"
#include "formats/conversion_stamp.h"
#include "omvik/convert/chem_helper.h"
#include "omvik/convert/graph_file_conversion.h"

namespace omvik {

namespace {

struct ConversionPaths {
    std::string text;
    std::string stamp;
    std::string ranges;  // of a format whose records are not text graphs already; empty otherwise
};

// `db`'s absolute path, lexically normal: what keys its conversion in a
// cache folder.
std::string absolute_path(const std::string& db) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(db, error);
    return (error ? std::filesystem::path(db) : path).lexically_normal().string();
}

// The stamp of the conversion's ranges added to `stamp`; false when the
// conversion should have ranges and they cannot be examined.
bool add_ranges(const ConversionPaths& paths, ConversionStamp& stamp) {
    if (paths.ranges.empty()) return true;
    FileStamp ranges;
    if (!stamp_of_any(paths.ranges, ranges)) return false;
    stamp.add_ranges(ranges);
    return true;
}

// Beside `db`, or in `cache` under its file name and a hash of
// `absolute`, so that two files of one name in different folders keep
// apart (the stamp records the path, which settles a hash shared by chance).
ConversionPaths conversion_paths(const std::string& db, GraphFormat format, const std::string& absolute,
                                 const std::string& cache) {
    std::string base = db;
    if (!cache.empty()) {
        Fingerprint key;
        key.add(absolute);
        base = (std::filesystem::path(cache) / std::filesystem::path(db).filename()).string() + "." + key.hex();
    }
    // A gzipped text database's records are its conversion's bytes.
    return {base + ".omvik.txt", base + ".omvik.stamp", format == GraphFormat::text ? "" : base + ".omvik.ranges"};
}

// A setting a stamp records, as the option that gives it: "with
// --atom-label element", "without --keep-hydrogens".
std::string as_option(const std::string& key, const std::string& value) {
    if (key == "keep-hydrogens") return value == "yes" ? "with --keep-hydrogens" : "without --keep-hydrogens";
    return value.empty() ? "without --" + key : "with --" + key + " " + value;
}

// Why the conversion at `paths` does not stand for what `current` says it
// was made from; empty when it does.
std::string staleness(const ConversionPaths& paths, ConversionStamp current, const std::string& db) {
    std::ifstream in(paths.stamp, std::ios::binary);
    if (!in) return "it has no stamp " + paths.stamp + " to say what it was made from";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<ConversionStamp> recorded = ConversionStamp::parse(text);
    if (!recorded) return "its stamp " + paths.stamp + " is damaged";
    if (!add_ranges(paths, current)) return "it has no record ranges " + paths.ranges;
    const std::optional<StampDifference> difference = first_difference(*recorded, current);
    if (!difference) return {};
    if (difference->key == "size" || difference->key == "modified") return db + " has changed since it was converted";
    if (difference->key == "path") return "it was converted from " + difference->recorded;
    if (difference->key == "valence-check")
        return "it was converted before the molecules RDKit's valence check rejects were kept";
    if (difference->key == "converted-size" || difference->key == "converted-modified")
        return difference->recorded.empty() ? "its stamp is from an older omvik"
                                            : "it has been changed since it was converted";
    if (difference->key == "rdkit")
        return "it was converted with RDKit " + difference->recorded + ", and omvik-chem has RDKit " +
               difference->current;
    if (difference->key == "from")
        return "it was converted from " + difference->recorded + ", not " + difference->current;
    if (difference->key.rfind("ranges-", 0) == 0) return "its record ranges " + paths.ranges + " are not the ones made with it";
    return "it was converted " + as_option(difference->key, difference->recorded) + ", not " +
           as_option(difference->key, difference->current);
}

// Makes the conversion of `db`, read as `format`, at `paths.text`.
bool convert(const std::string& db, GraphFormat format, const SourceOptions& source, const ConversionChoice& choice,
             const ConversionPaths& paths, const Reporter& report) {
    const BadRecordRule rule = choice.strict ? BadRecordRule::fail : BadRecordRule::skip;
    if (!is_chemistry(format))
        return convert_graph_file_to({db, format, GraphFormat::text, rule}, paths.text, choice.quiet, report,
                                     paths.ranges);
    ChemRequest request;
    request.input = db;
    request.from = format;
    request.output = paths.text;
    request.ranges = paths.ranges;
    request.settings = source.chemistry;
    request.threads = choice.threads;
    request.bad_records = rule;
    request.quiet = choice.quiet;
    return run_chem_request(request, db, report);
}

// A name whose format cannot be told is read as a text database, whose
// reader says what is wrong with it.
GraphFormat format_read_as(const std::string& db, const SourceOptions& source) {
    return (source.from.empty() ? format_of_file(db) : format_named(source.from)).value_or(GraphFormat::text);
}

// Whether the folder of `file` takes a new file: tried, since its
// permissions do not tell (a read-only mount; root, whom they do not bind).
bool takes_new_files(const std::string& file) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::string probe = (folder.empty() ? std::string(".") : folder.string()) + "/.omvik-probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace

std::optional<std::string> text_database(const std::string& db, const SourceOptions& source,
                                         const ConversionChoice& choice, const Reporter& report) {
    const GraphFormat format = format_read_as(db, source);
    if (format == GraphFormat::text && !gzip_named(db)) return db;

    std::string rdkit_version;
    if (is_chemistry(format)) {
        rdkit_version = chem_rdkit_version();
        if (rdkit_version.empty()) {
            std::string why;
            find_chem_helper(why);
            report.problem(db, why);
            return std::nullopt;
        }
    }
    InputFailure failure;
    const int fd = open_regular_file(db, failure);
    if (fd < 0) {
        report.problem(db, failure.detail);
        return std::nullopt;
    }
    FileStamp info;
    const bool examined = stamp_of_open(fd, info);
    ::close(fd);
    if (!examined) {
        report.problem(db, Problem::from_errno("cannot examine it").text());
        return std::nullopt;
    }

    const std::string absolute = source.cache.empty() ? std::string() : absolute_path(db);
    const ConversionPaths paths = conversion_paths(db, format, absolute, source.cache);
    const ConversionStamp current = ConversionStamp::of(info, absolute, format, source.chemistry, rdkit_version);
    FileStamp converted;
    if (stamp_of_any(paths.text, converted)) {
        const std::string stale = staleness(paths, current.with_conversion(converted), db);
        if (stale.empty()) return paths.text;
        if (!choice.remake_stale) {
            report.problem(db, "its conversion " + paths.text + " is stale: " + stale + "; " + choice.stale_advice);
            return std::nullopt;
        }
    }
    if (!source.cache.empty()) {
        std::error_code error;
        std::filesystem::create_directories(source.cache, error);
        if (error) {
            report.problem(source.cache, "cannot make the folder for conversions (" + error.message() + ")");
            return std::nullopt;
        }
    }
    // The old stamp goes first: a conversion replaced but not yet stamped
    // must not pass for the one before.
    if (::unlink(paths.stamp.c_str()) != 0 && errno != ENOENT) {
        report.problem(paths.stamp, Problem::from_errno("cannot remove it").text());
        return std::nullopt;
    }
    if (!convert(db, format, source, choice, paths, report)) {
        if (source.cache.empty() && !takes_new_files(paths.text))
            report.problem(db, "its folder takes no new file: --cache DIR keeps its conversion in DIR instead");
        return std::nullopt;
    }
    if (!stamp_of_any(paths.text, converted)) {
        report.problem(paths.text, Problem::from_errno("cannot examine the conversion").text());
        return std::nullopt;
    }
    ConversionStamp made = current.with_conversion(converted);
    if (!add_ranges(paths, made)) {
        report.problem(paths.ranges, Problem::from_errno("cannot examine it").text());
        return std::nullopt;
    }
    ReplaceOptions stamp_options;
    stamp_options.regular_target_only = true;
    const Problem problem = write_replacing(
        paths.stamp,
        [&](OutputBuffer& out) {
            const std::string text = made.text();
            out.put(text.data(), text.size());
        },
        stamp_options);
    if (problem) report.problem(paths.stamp, problem.text() + "; the conversion will be made again next time");
    return paths.text;
}

RecordSource record_source(const std::string& db, const SourceOptions& source) {
    const GraphFormat format = format_read_as(db, source);
    if (format == GraphFormat::text && !gzip_named(db)) return {db, format, ""};
    const std::string absolute = source.cache.empty() ? std::string() : absolute_path(db);
    const ConversionPaths paths = conversion_paths(db, format, absolute, source.cache);
    if (paths.ranges.empty()) return {paths.text, format, ""};
    return {db, format, paths.ranges};
}

namespace {

// `options` with their database replaced by its text conversion.
template <class Options>
std::optional<Options> on_text_database(const Options& options, const ConversionChoice& choice, const Reporter& report) {
    std::optional<std::string> db = text_database(options.db, options.source, choice, report);
    if (!db) return std::nullopt;
    Options resolved = options;
    resolved.db = *db;
    return resolved;
}

}  // namespace

std::optional<BuildOptions> with_text_database(const BuildOptions& options, const Reporter& report) {
    ConversionChoice choice;
    choice.threads = options.threads;
    choice.strict = options.strict;
    choice.remake_stale = true;
    choice.quiet = options.progress.quiet;
    return on_text_database(options, choice, report);
}

std::optional<QueryOptions> with_text_database(const QueryOptions& options, const Reporter& report) {
    ConversionChoice choice;
    choice.threads = options.threads;
    choice.strict = options.strict;
    choice.remake_stale = options.build;
    choice.stale_advice = "add --build to make it again";
    return on_text_database(options, choice, report);
}

std::optional<InfoOptions> with_text_database(const InfoOptions& options, const Reporter& report) {
    ConversionChoice choice;
    choice.threads = options.threads;
    choice.stale_advice = "`omvik build " + options.db + "` makes it again";
    return on_text_database(options, choice, report);
}

}  // namespace omvik
