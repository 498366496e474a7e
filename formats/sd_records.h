#pragma once
// SD files cut into their records without parsing them: a record is the
// lines up to a line "$$$$" (an MDL mol file is one record without it), its
// mol block first, then its data items ("> <FIELD>" and the value lines up
// to a blank line). Records that hold only blank lines are no records, so
// that a file may end with empty lines. A record longer than 256 MiB stops
// the reading, so that memory stays bounded.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/byte_range.h"
#include "formats/file_lines.h"

namespace omvik {

struct SdRecord {
    std::string text;         // its lines, each ending in '\n', without the "$$$$" line
    uint64_t first_line = 0;  // 1-based line of the title line
    ByteRange range;          // its bytes in the file, from the title line to its "$$$$" line included
};

class SdRecordReader {
public:
    explicit SdRecordReader(FileLines& lines) : lines_(lines) {}

    static constexpr std::size_t kMaxRecord = std::size_t{256} << 20;

    // The next record; false at the end, or at a failure: of the lines
    // (lines.failed()), or a record longer than 256 MiB (problem()).
    bool next(SdRecord& record);
    const Problem& problem() const { return too_long_; }

private:
    FileLines& lines_;
    Problem too_long_;
};

// The atoms a record's mol block declares, before any parser reads it: the
// first field of its V2000 counts line (its fourth line), or the first
// number of its V3000 "M  V30 COUNTS" line; nullopt when it declares none.
std::optional<uint64_t> sd_declared_atoms(std::string_view record);

// The title line of a record, trimmed: its name by default.
std::string_view sd_title(std::string_view record);

// The value of the data item `field` of a record, its lines joined by '\n'
// and trimmed; nullopt when the record has no such item. Items are looked
// for after the mol block's "M  END" line only, so that a title line
// beginning with '>' is no item.
std::optional<std::string> sd_field(std::string_view record, std::string_view field);

}  // namespace omvik
