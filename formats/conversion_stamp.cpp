/*
 * Builds, writes, reads back and compares stamps as ordered lists of key and value. of() fills the
 * fields from the source and settings, add_ranges() and with_conversion() append theirs, and
 * text() and parse() carry the list to and from its file form. Values are escaped once, on entry
 * through add(), and parse() keeps them as written, so first_difference() compares escaped text
 * with escaped text.
 */
#include "formats/conversion_stamp.h"

#include <algorithm>

#include "formats/token_escape.h"

namespace omvik {

namespace {

constexpr std::string_view kFirstLine = "omvik conversion stamp 1";

// Pads the fraction to nine digits: 5 seconds and 42 nanoseconds give "5.000000042", where
// unpadded text would read as "5.42". The min keeps the unsigned subtraction from wrapping should
// the fraction be longer than nine characters.
std::string nanoseconds_since_epoch(const FileStamp& stamp) {
    std::string fraction = std::to_string(stamp.nanoseconds);
    return std::to_string(stamp.seconds) + "." + std::string(9 - std::min<std::size_t>(9, fraction.size()), '0') +
           fraction;
}

const StampField* find_field(const std::vector<StampField>& fields, const std::string& key) {
    auto found = std::find_if(fields.begin(), fields.end(), [&](const StampField& field) { return field.key == key; });
    return found == fields.end() ? nullptr : &*found;
}

}  // namespace

// Only the value is escaped. The key goes out as it is, so it must be non-empty and hold no space
// or newline, or parse() would split the line wrongly.
void ConversionStamp::add(std::string key, std::string_view value) { fields_.push_back({std::move(key), escaped(value)}); }

ConversionStamp ConversionStamp::of(const FileStamp& source, std::string_view source_path, GraphFormat format,
                                    const ChemistrySettings& settings, std::string_view rdkit_version) {
    ConversionStamp stamp;
    auto add = [&](std::string key, std::string_view value) { stamp.add(std::move(key), value); };
    add("size", std::to_string(source.size));
    add("modified", nanoseconds_since_epoch(source));
    if (!source_path.empty()) add("path", source_path);
    add("from", format_name(format));
    // Only settings that the format reads are recorded, so changing a SMILES column leaves the
    // stamp of an SD file equal.
    if (format == GraphFormat::smiles) {
        add("smiles-column", std::to_string(settings.smiles_column));
        add("name-column", std::to_string(settings.name_column));
    }
    if (format == GraphFormat::sdf) add("name-field", settings.name_field);
    if (is_chemistry(format)) {
        add("atom-label", atom_label_name(settings.atom_label));
        add("keep-hydrogens", settings.keep_hydrogens ? "yes" : "no");
        add("bond-label", settings.bond_labels ? "type" : "none");
        add("rdkit", rdkit_version);
        add("valence-check", "retried-without");
    }
    return stamp;
}

void ConversionStamp::add_ranges(const FileStamp& ranges) {
    add("ranges-size", std::to_string(ranges.size));
    add("ranges-modified", nanoseconds_since_epoch(ranges));
}

ConversionStamp ConversionStamp::with_conversion(const FileStamp& conversion) const {
    ConversionStamp stamp = *this;
    stamp.add("converted-size", std::to_string(conversion.size));
    stamp.add("converted-modified", nanoseconds_since_epoch(conversion));
    return stamp;
}

std::optional<ConversionStamp> ConversionStamp::parse(std::string_view text) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos || text.substr(0, end) != kFirstLine) return std::nullopt;
    ConversionStamp stamp;
    // Each round starts just past the last newline, so text ending in one finishes the loop
    // cleanly. The first line alone gives a stamp without fields.
    for (std::size_t at = end + 1; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string_view::npos) return std::nullopt;  // a stamp cut short
        std::string_view line = text.substr(at, end - at);
        std::size_t space = line.find(' ');
        // The first space ends the key; the value after it may be empty or hold more spaces.
        if (space == std::string_view::npos || space == 0) return std::nullopt;
        std::string key(line.substr(0, space));
        if (find_field(stamp.fields_, key)) return std::nullopt;  // a field given twice
        stamp.fields_.push_back({std::move(key), std::string(line.substr(space + 1))});
    }
    return stamp;
}

std::string ConversionStamp::text() const {
    std::string text(kFirstLine);
    text += '\n';
    for (const StampField& field : fields_) text += field.key + " " + field.value + "\n";
    return text;
}

std::optional<StampDifference> first_difference(const ConversionStamp& recorded, const ConversionStamp& current) {
    for (const StampField& field : current.fields()) {
        const StampField* old = find_field(recorded.fields(), field.key);
        // A missing field differs even from an empty value, because its absence is tested first.
        if (!old || old->value != field.value) return StampDifference{field.key, old ? old->value : "", field.value};
    }
    for (const StampField& field : recorded.fields())
        if (!find_field(current.fields(), field.key)) return StampDifference{field.key, field.value, ""};
    return std::nullopt;
}

}  // namespace omvik
