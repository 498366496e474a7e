#include "formats/sd_records.h"

#include <algorithm>
#include <charconv>

#include "formats/trimmed.h"

namespace omvik {

namespace {

// Walks the lines of `text` one by one.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}
    bool next(std::string_view& line) {
        if (rest_.empty()) return false;
        std::size_t end = rest_.find('\n');
        line = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return true;
    }

private:
    std::string_view rest_;
};

// The name within a data header line: "> <NAME>", ">  <NAME>  (MD-0893)".
std::string_view header_field(std::string_view line) {
    std::size_t open = line.find('<');
    if (open == std::string_view::npos) return {};
    std::size_t close = line.find('>', open + 1);
    if (close == std::string_view::npos) return {};
    return line.substr(open + 1, close - open - 1);
}

}  // namespace

bool SdRecordReader::next(SdRecord& record) {
    record.text.clear();
    bool content = false;
    std::string_view line;
    while (lines_.next(line)) {
        if (trailing_trimmed(line) == "$$$$") {
            record.range.end = lines_.offset();
            if (content) return true;
            // Only blank lines came before this separator: they are dropped, and the empty text
            // makes the next line set first_line and range.begin anew.
            record.text.clear();
            continue;
        }
        // Empty only before a record's first line, since even a blank line adds its '\n'.
        if (record.text.empty()) {
            record.first_line = lines_.line_number();
            record.range.begin = lines_.line_range().begin;
        }
        record.range.end = lines_.offset();
        content = content || !trimmed(line).empty();
        if (record.text.size() + line.size() >= kMaxRecord) {
            too_long_ = {"the record at line " + std::to_string(record.first_line) + " is longer than " +
                             std::to_string(kMaxRecord >> 20) + " MiB: not an SD file",
                         {}};
            return false;
        }
        record.text.append(line.data(), line.size());
        record.text += '\n';
    }
    // The last record may lack its "$$$$"; it counts if it holds more than blanks and the input
    // did not fail within it.
    return content && !lines_.failed();
}

std::optional<uint64_t> sd_declared_atoms(std::string_view record) {
    constexpr std::string_view kV3000 = "V3000", kCounts = "M  V30 COUNTS ";
    Lines lines(record);
    std::string_view line;
    for (int number = 1; number <= 4; ++number)
        if (!lines.next(line)) return std::nullopt;
    const std::string_view counts = trailing_trimmed(line);
    // The count fills three fixed columns and may touch the next number: "100101" is 100 atoms,
    // not 100101.
    std::string_view count = trimmed(counts.substr(0, 3));
    // A V3000 record gives its count on a later line: "M  V30 COUNTS 5 4 0 0 0" gives 5.
    if (counts.size() >= kV3000.size() && counts.substr(counts.size() - kV3000.size()) == kV3000) {
        while (lines.next(line) && line.substr(0, kCounts.size()) != kCounts) {
        }
        // remove_prefix must not go past the end of the line; a line shorter than the prefix
        // leaves an empty count, and so nullopt.
        line.remove_prefix(std::min(line.size(), kCounts.size()));
        count = line.substr(0, line.find(' '));
    }
    uint64_t atoms = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), atoms);
    if (count.empty() || error != std::errc() || end != count.data() + count.size()) return std::nullopt;
    return atoms;
}

std::string_view sd_title(std::string_view record) { return trimmed(record.substr(0, record.find('\n'))); }

std::optional<std::string> sd_field(std::string_view record, std::string_view field) {
    Lines lines(record);
    std::string_view line;
    // Skips the molecule, so that a title or atom line beginning with '>' is not taken for a data
    // header.
    while (lines.next(line))
        if (trailing_trimmed(line) == "M  END") break;
    while (lines.next(line)) {
        if (line.empty() || line.front() != '>' || header_field(line) != field) continue;
        std::string value;
        // A blank line ends the value; its lines are joined by '\n', so "A1" and "B2" give
        // "A1\nB2". A field that is there without a value gives an empty string, an absent one
        // nullopt.
        while (lines.next(line) && !trimmed(line).empty()) {
            if (!value.empty()) value += '\n';
            value += trailing_trimmed(line);
        }
        return std::string(trimmed(value));
    }
    return std::nullopt;
}

}  // namespace omvik
