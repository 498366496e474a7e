#pragma once
// What a converted file was made from, kept beside it as IN.omvik.stamp: the
// source file's size and modification time (to the nanosecond), its path
// where the conversion is kept apart from it, the format it was read as, the
// settings that format reads and, for SMILES and SD files, the RDKit version
// and the rule for records RDKit's valence check rejects (read again without
// it); then the size and modification time of the conversion itself, so that
// a file put in its place is no conversion, and of the file of record ranges
// made beside it. Any difference makes the conversion stale.
//
// The file is a first line "omvik conversion stamp 1", then one "key value"
// line per field; values are escaped as text-format tokens, so that each is
// one line whatever it holds.


#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/file_stamp.h"
#include "formats/chemistry_settings.h"
#include "formats/file_format.h"

namespace omvik {

struct StampField {
    // "size", "modified", "path", "from", then the option it records
    // ("atom-label"), "rdkit", "valence-check", "ranges-size", "ranges-modified",
    // "converted-size", "converted-modified"
    std::string key;
    std::string value;
};

struct StampDifference {
    std::string key;
    std::string recorded;  // empty when the recorded stamp lacks the field
    std::string current;   // empty when the current one lacks it
};

class ConversionStamp {
public:
    // The stamp of converting the file stamped `source`, at
    // `source_path` (empty: not recorded), read as `format`: SMILES files
    // record their columns, SD files their name field, both the atom labels,
    // hydrogens, `rdkit_version` and the valence rule.
    static ConversionStamp of(const FileStamp& source, std::string_view source_path, GraphFormat format,
                              const ChemistrySettings& settings, std::string_view rdkit_version);
    // This stamp and the size and modification time of the conversion
    // stamped `conversion`.
    ConversionStamp with_conversion(const FileStamp& conversion) const;
    // Adds the size and modification time of the conversion's record
    // ranges (record_ranges.h), so that ranges replaced since make it stale.
    void add_ranges(const FileStamp& ranges);
    // The stamp a file's text holds; nullopt when it is no stamp.
    static std::optional<ConversionStamp> parse(std::string_view text);

    std::string text() const;
    const std::vector<StampField>& fields() const { return fields_; }

private:
    void add(std::string key, std::string_view value);

    std::vector<StampField> fields_;
};

// The first field, in `current`'s order, whose value differs between the
// stamps, then any field only `recorded` holds; nullopt when they agree.
std::optional<StampDifference> first_difference(const ConversionStamp& recorded, const ConversionStamp& current);

}  // namespace omvik
