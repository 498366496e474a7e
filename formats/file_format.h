#pragma once
// The graph file formats omvik reads, and how a file's format is told: by
// the word given with --from or --to, by the file's extension, or by its
// first bytes.

#include <optional>
#include <string>
#include <string_view>

namespace omvik {

enum class GraphFormat {
    text,    // the database text format (README.md)
    gspan,   // "t # id" / "v i label" / "e u v label", the benchmark sets' format
    smiles,  // one SMILES a line, read by omvik-chem
    sdf,     // SD and MDL mol files, read by omvik-chem
};

// "text", "gspan", "smiles", "sdf": the words of --from and --to.
const char* format_name(GraphFormat format);
std::optional<GraphFormat> format_named(std::string_view word);

// SMILES and SD files, which only omvik-chem reads.
bool is_chemistry(GraphFormat format);

// Whether the name ends in ".gz": the file is read through gzip.
bool gzip_named(std::string_view path);

// The format the extension says, after any ".gz", in any case: .txt text,
// .gspan gspan, .smi smiles, .sdf and .mol sdf; nullopt for any other name.
std::optional<GraphFormat> format_of_name(std::string_view path);

// The format the first bytes of a file show: text when its first token
// begins with '#', gspan when its first line that is not blank begins with
// the tokens "t #"; nullopt otherwise (SMILES and SD files cannot be told
// from their bytes).
std::optional<GraphFormat> format_of_content(std::string_view head);

// The format of the file `path` by its name, else by its first bytes (read
// through gzip for a ".gz" name); nullopt when neither tells, or the file
// cannot be read.
std::optional<GraphFormat> format_of_file(const std::string& path);

// What a file of no known format was expected to be, for messages.
extern const char* const kKnownFormats;

}  // namespace omvik
