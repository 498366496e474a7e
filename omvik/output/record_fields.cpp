/*
 * Picks numbers out of finished result lines by looking for fixed key texts rather than parsing
 * JSON, so it depends on the key order and the lack of spaces that ResultWriter keeps. split_total
 * and total_record are a pair: the head that one cuts off is what the other puts before a new
 * count.
 */
#include "omvik/output/record_fields.h"

#include <charconv>

namespace omvik {

namespace {

constexpr std::string_view kJsonStart = "{\"query\":";

// `text` wholly decimal digits, within 64 bits.
bool read_digits(std::string_view text, uint64_t& value) {
    // The largest 64-bit value has 20 digits; a 20-digit number above it is refused by from_chars
    // below.
    if (text.empty() || text.size() > 20) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool record_query(std::string_view line, OutputFormat format, uint64_t& query) {
    if (format == OutputFormat::jsonl) {
        if (line.substr(0, kJsonStart.size()) != kJsonStart) return false;
        line.remove_prefix(kJsonStart.size());
        const std::size_t comma = line.find(',');
        return comma != std::string_view::npos && read_digits(line.substr(0, comma), query);
    }
    const std::size_t tab = line.find('\t');
    return tab != std::string_view::npos && read_digits(line.substr(0, tab), query);
}

bool record_graph(std::string_view line, OutputFormat format, uint64_t& graph) {
    if (format == OutputFormat::jsonl) {
        constexpr std::string_view kNameKey = ",\"query_name\":\"";
        constexpr std::string_view kGraphKey = "\",\"graph\":";
        std::size_t at = line.find(kNameKey);
        if (at == std::string_view::npos) return false;
        // The name's end: its first quote that no backslash escapes.
        for (at += kNameKey.size(); at < line.size() && line[at] != '"'; ++at)
            if (line[at] == '\\') ++at;
        // A backslash as the last byte carries `at` one past the end, where substr would throw, so
        // the bound is tested first.
        if (at >= line.size() || line.substr(at, kGraphKey.size()) != kGraphKey) return false;
        line.remove_prefix(at + kGraphKey.size());
        const std::size_t comma = line.find(',');
        return comma != std::string_view::npos && read_digits(line.substr(0, comma), graph);
    }
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return false;
    line.remove_prefix(tab + 1);
    // Without a second tab find gives npos and substr takes the rest, so "7<TAB>3" and
    // "7<TAB>3<TAB>x" both give 3.
    return read_digits(line.substr(0, line.find('\t')), graph);
}

bool split_total(std::string_view line, OutputFormat format, std::string_view& head, uint64_t& count) {
    std::size_t cut = std::string_view::npos;
    if (format == OutputFormat::jsonl) {
        constexpr std::string_view kCountKey = ",\"count\":";
        if (line.empty() || line.back() != '}') return false;
        line.remove_suffix(1);
        cut = line.rfind(kCountKey);
        // Moves to the key's colon, so that in both formats `cut` is the byte just before the
        // number.
        if (cut != std::string_view::npos) cut += kCountKey.size() - 1;
    } else if (line.find('\t') == line.rfind('\t')) {
        // A line without a tab comes here too, since both searches give npos, and is refused
        // below.
        cut = line.find('\t');  // "Q<TAB>N": a total has two fields
    }
    if (cut == std::string_view::npos || !read_digits(line.substr(cut + 1), count)) return false;
    // A view into the caller's line, valid only as long as those bytes are; left as it was when
    // the result is false.
    head = line.substr(0, cut + 1);
    return true;
}

std::string total_record(std::string_view head, OutputFormat format, uint64_t count) {
    std::string line(head);
    line += std::to_string(count);
    // Puts back the brace that split_total took off. No newline is added.
    if (format == OutputFormat::jsonl) line += '}';
    return line;
}

}  // namespace omvik
