/*
 * Turns the options that shape a run's records, then the bytes of its query files, into one
 * fingerprint text, and cuts a default run name from it. record_options spells the options as
 * words in a fixed order, and run_fingerprint adds those words before the files. Order and
 * spelling both count: rewording or moving an option here gives an unchanged command another
 * fingerprint, so its results no longer match those made before.
 */
#include "omvik/shards/run_identity.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/io/fd_io.h"
#include "engine/io/fingerprint.h"
#include "engine/io/input_file.h"

namespace omvik {

namespace {

// Without a precision, to_chars writes the shortest digits that read back as the same double, in
// any locale, so equal timeouts give equal words: 2.5 gives "2.5". That form needs at most 24
// characters.
std::string number_text(double value) {
    char digits[64];
    auto written = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, written.ptr);
}

bool add_file(const std::string& path, Fingerprint& fingerprint, const Reporter& report) {
    InputFailure failure;
    int fd = open_regular_file(path, failure);
    if (fd < 0) {
        report.problem(path, failure.detail);
        return false;
    }
    std::string bytes;
    const Problem read = read_all(fd, bytes, "cannot read it");
    ::close(fd);
    if (read) {
        report.problem(path, read.text());
        return false;
    }
    // The length first, as for the options.
    fingerprint.add(std::to_string(bytes.size()) + "\n");
    // The length shows where a file ends: "ab" and "c" enter as "2\nab1\nc", but "a" and "bc" as
    // "1\na2\nbc".
    fingerprint.add(bytes);
    return true;
}

}  // namespace

// A value that asks for nothing, such as format tsv or limit 0, gives no word, so spelling it out
// leaves the fingerprint as it was.
std::vector<std::pair<std::string, std::string>> record_options(const QueryOptions& options) {
    std::vector<std::pair<std::string, std::string>> words;
    if (options.format != "tsv") words.emplace_back("--format", options.format);
    if (!options.query_from.empty()) words.emplace_back("--query-from", options.query_from);
    for (const auto& [flag, set] : {std::pair<const char*, bool>{"--graphs", options.graphs},
                                    {"--count", options.count},
                                    {"--total", options.total},
                                    {"--names", options.names},
                                    {"--unique", options.unique},
                                    {"--strict", options.strict}})
        if (set) words.emplace_back(flag, "");
    if (options.max_per_graph > 0) words.emplace_back("--max-per-graph", std::to_string(options.max_per_graph));
    if (options.limit > 0) words.emplace_back("--limit", std::to_string(options.limit));
    if (options.timeout > 0) words.emplace_back("--timeout", number_text(options.timeout));
    const ChemistrySettings& chemistry = options.source.chemistry;
    const ChemistrySettings plain;
    if (chemistry.atom_label != plain.atom_label) words.emplace_back("--atom-label", atom_label_name(chemistry.atom_label));
    if (chemistry.keep_hydrogens) words.emplace_back("--keep-hydrogens", "");
    if (!chemistry.name_field.empty()) words.emplace_back("--name-field", chemistry.name_field);
    if (chemistry.smiles_column != plain.smiles_column)
        words.emplace_back("--smiles-column", std::to_string(chemistry.smiles_column));
    if (chemistry.name_column != plain.name_column) words.emplace_back("--name-column", std::to_string(chemistry.name_column));
    for (const std::string& smiles : options.smiles) words.emplace_back("--smiles", smiles);
    return words;
}

// A limit of 10 enters as "--limit 2 10\n". The first query file that cannot be read ends the work
// with an empty string.
std::string run_fingerprint(const QueryOptions& options, const Reporter& report) {
    Fingerprint fingerprint;
    // Each word with its length, so that no two lists give the same bytes.
    for (const auto& [option, value] : record_options(options))
        fingerprint.add(option + " " + std::to_string(value.size()) + " " + value + "\n");
    for (const std::string& file : options.query_files)
        if (!add_file(file, fingerprint, report)) return {};
    return fingerprint.text();
}

// Without a ':' find gives npos, and npos + 1 wraps to 0, so the whole text is kept.
std::string default_run_name(const std::string& fingerprint) { return fingerprint.substr(fingerprint.find(':') + 1); }

// The length is tested before name[0] is read. Refusing a leading '.' also rules out "." and "..".
bool is_run_name(std::string_view name) {
    return !name.empty() && name.size() <= 64 && name[0] != '.' && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
           });
}

}  // namespace omvik
