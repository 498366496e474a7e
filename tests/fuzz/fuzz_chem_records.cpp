// Any bytes as a SMILES file and as an SD file, cut into records without
// RDKit: every line of a SMILES file is a record, no record or a record
// missing its column, with views inside the line; a SMILES never counts
// more atoms than bytes; an SD file's records hold its lines but the "$$$$"
// ones, in order; a record's title, data fields and declared atoms are read
// from it without running past it. Each line and each record lies where its
// range says, after the one before. Must not crash, hang or run into
// undefined behaviour.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/sd_records.h"
#include "formats/smiles_line.h"
#include "tests/fuzz/fuzz_input_file.h"

namespace {

bool within(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void check_smiles_lines(const std::string& path, const std::string& bytes, unsigned smiles_column,
                        unsigned name_column) {
    omvik::ByteInput input;
    if (!input.open(path)) std::abort();
    omvik::FileLines lines(input);
    uint64_t reached = 0;
    for (std::string_view line; lines.next(line);) {
        const omvik::ByteRange range = lines.line_range();
        if (range.begin != reached || range.end > bytes.size() ||
            bytes.compare(range.begin, line.size(), line.data(), line.size()) != 0)
            std::abort();
        reached = range.end;
        const omvik::SmilesLine split = omvik::split_smiles_line(line, lines.line_number(), smiles_column, name_column);
        if (!within(split.smiles, line) || !within(split.name, line)) std::abort();
        if (split.kind == omvik::SmilesLine::Kind::record && split.smiles.empty()) std::abort();
        if (omvik::smiles_atoms(split.smiles) > split.smiles.size()) std::abort();
    }
}

void check_sd_records(const std::string& path, const std::string& bytes, const std::string& field) {
    omvik::ByteInput input;
    if (!input.open(path)) std::abort();
    omvik::FileLines lines(input);
    omvik::SdRecordReader reader(lines);
    uint64_t last_line = 0, reached = 0;
    for (omvik::SdRecord record; reader.next(record);) {
        if (record.text.size() > omvik::SdRecordReader::kMaxRecord) std::abort();
        if (record.first_line <= last_line || record.text.empty() || record.text.back() != '\n') std::abort();
        // The record's lines begin its range; its "$$$$" line may follow.
        const omvik::ByteRange range = record.range;
        const std::size_t lines_size = record.text.size() - 1;
        if (range.begin < reached || range.end > bytes.size() || range.end - range.begin < lines_size ||
            bytes.compare(range.begin, lines_size, record.text, 0, lines_size) != 0)
            std::abort();
        reached = range.end;
        last_line = record.first_line;
        if (!within(omvik::sd_title(record.text), record.text)) std::abort();
        if (auto value = omvik::sd_field(record.text, field); value && value->size() > record.text.size()) std::abort();
        omvik::sd_declared_atoms(record.text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;  // longer files only take longer
    const std::string path = write_input_file(data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const unsigned column = size > 0 ? 1u + data[0] % 3 : 1u;
    check_smiles_lines(path, bytes, 1, 2);
    check_smiles_lines(path, bytes, column, 1);
    check_sd_records(path, bytes, "ID");
    check_sd_records(path, bytes, "");
    return 0;
}
