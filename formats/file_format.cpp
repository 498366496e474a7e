/*
 * Maps graph formats to and from their words, and tells a file's format by its name or, failing
 * that, by its first bytes. format_of_file() tries the name first and opens the file only when the
 * ending is unknown. Content can reveal only the text and gspan formats; anything else yields no
 * answer.
 */
#include "formats/file_format.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/reader/c_number.h"
#include "formats/byte_input.h"

namespace omvik {

namespace {

// Enough of a file to find its first token or its first line.
constexpr std::size_t kHeadBytes = 4096;

// Only `text` is lowered, so `tail` must be given in lower case: "A.GZ" ends with ".gz". The cast
// matters because tolower is undefined for negative char values.
bool ends_with(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

const char* const kKnownFormats =
    "a text database (.txt), gspan (.gspan, first line 't # <id>'), SMILES (.smi) or an SD file (.sdf, .mol), "
    "each also gzipped (.gz); --from names the format of a file named otherwise";

const char* format_name(GraphFormat format) {
    switch (format) {
        case GraphFormat::text: return "text";
        case GraphFormat::gspan: return "gspan";
        case GraphFormat::smiles: return "smiles";
        case GraphFormat::sdf: return "sdf";
    }
    return "text";
}

std::optional<GraphFormat> format_named(std::string_view word) {
    for (GraphFormat format : {GraphFormat::text, GraphFormat::gspan, GraphFormat::smiles, GraphFormat::sdf})
        if (word == format_name(format)) return format;
    return std::nullopt;
}

bool is_chemistry(GraphFormat format) { return format == GraphFormat::smiles || format == GraphFormat::sdf; }

bool gzip_named(std::string_view path) { return ends_with(path, ".gz"); }

std::optional<GraphFormat> format_of_name(std::string_view path) {
    // "a.sdf.gz" is judged as "a.sdf"; 3 is the length of ".gz".
    if (gzip_named(path)) path.remove_suffix(3);
    if (ends_with(path, ".txt")) return GraphFormat::text;
    if (ends_with(path, ".gspan")) return GraphFormat::gspan;
    if (ends_with(path, ".smi")) return GraphFormat::smiles;
    if (ends_with(path, ".sdf") || ends_with(path, ".mol")) return GraphFormat::sdf;
    return std::nullopt;
}

std::optional<GraphFormat> format_of_content(std::string_view head) {
    std::size_t at = 0;
    while (at < head.size() && is_c_space(head[at])) ++at;
    if (at == head.size()) return std::nullopt;
    if (head[at] == '#') return GraphFormat::text;
    // A blank on the same line must follow the "t": "t # 0" goes on to the "#" test, while "t#"
    // and a lone "t" are refused.
    if (head[at] != 't' || at + 1 >= head.size() || !is_c_space(head[at + 1]) || head[at + 1] == '\n')
        return std::nullopt;
    // "t", then blanks within the line, then "#".
    ++at;
    while (at < head.size() && is_c_space(head[at]) && head[at] != '\n') ++at;
    if (at < head.size() && head[at] == '#') return GraphFormat::gspan;
    return std::nullopt;
}

std::optional<GraphFormat> format_of_file(const std::string& path) {
    if (auto by_name = format_of_name(path)) return by_name;
    ByteInput input;
    if (!input.open(path)) return std::nullopt;
    std::vector<char> head(kHeadBytes);
    std::size_t got = 0;
    // A read may return fewer bytes than asked, so it repeats until the head is full or a read
    // gives 0. That is also what a failure gives, and the bytes read before it are still judged.
    while (got < head.size()) {
        std::size_t more = input.read(head.data() + got, head.size() - got);
        if (more == 0) break;
        got += more;
    }
    return format_of_content(std::string_view(head.data(), got));
}

}  // namespace omvik
