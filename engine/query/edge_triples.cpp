/*
 * Lays out, writes, loads and verifies the table of edge-triple counts kept beside a database.
 * Writing encodes the two tables first, because the header before them carries their block
 * checksums. Loading checks the header at once and leaves the tables in the mapping, where each
 * graph's rows are checked when its counts are asked for. The first damage found that way is
 * remembered in the object. The full check reads every row back and counts the database again to
 * compare.
 */
#include "engine/query/edge_triples.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/indexing/byte_checksum.h"
#include "engine/indexing/index_format.h"
#include "engine/io/file_descriptor.h"
#include "engine/io/input_file.h"
#include "engine/io/replacing_file.h"
#include "engine/query/stamped_fields.h"

namespace omvik {

namespace {

constexpr char kMagic[] = "OMVKTRIP";
constexpr std::size_t kMagicWidth = 8;
// Only this version is accepted on reading, so a change of the layout needs a new number.
constexpr uint32_t kVersion = 1;
constexpr std::size_t kTripleWidth = 4 + 4 + 4 + 1;

void append_texts(std::string& out, const std::vector<std::string>& texts) {
    index_format::append_le(out, texts.size(), 4);
    for (const std::string& text : texts) {
        index_format::append_le(out, text.size(), 4);
        out += text;
    }
}

bool take_texts(StampedFields& fields, std::vector<std::string>& texts) {
    uint64_t count = 0;
    // Each text takes its length at least.
    if (!fields.take(4, count) || count > fields.left() / 4) return false;
    // The bound above keeps a damaged count from asking for a huge vector: with 100 bytes left, at
    // most 25 texts pass.
    texts.resize(static_cast<std::size_t>(count));
    for (std::string& text : texts)
        if (!fields.take_text(text)) return false;
    return true;
}

SidecarRead damaged_file(const char* why) { return {SidecarOutcome::damaged, {why, {}}}; }

}  // namespace

std::string edge_triples_file(const std::string& db_file) { return db_file + ".index.triples"; }

std::string edge_triples_bytes(const EdgeTripleCounts& counts, const FileStamp& database) {
    // Triple ids must fit in the low 24 bits of an entry, and entry positions in the 4 bytes of a
    // graph table row.
    if (counts.triples.size() > EdgeTriples::kTripleLimit || counts.entries.size() > UINT32_MAX) return {};
    std::string tables;
    std::vector<uint64_t> graph_sums, entry_sums;
    // Both tables go into one string, the graph table first, in the order in which the reader
    // splits them again.
    CheckedBlocks::encode(
        tables, counts.graph_first.size(), EdgeTriples::kRowWidth, EdgeTriples::kRowsPerBlock,
        [&](std::size_t i, std::string& out) {
            index_format::append_le(out, counts.graph_first[i], 4);
            return true;
        },
        graph_sums);
    CheckedBlocks::encode(
        tables, counts.entries.size(), EdgeTriples::kRowWidth, EdgeTriples::kRowsPerBlock,
        [&](std::size_t i, std::string& out) {
            const TripleCount& entry = counts.entries[i];
            // The shift binds before the or: triple 5 with a count of 300 is capped at 255 and
            // stored as 0xFF000005. Without the cap, the bits above the eighth would be lost and
            // the count would read as 44.
            index_format::append_le(out, entry.triple | std::min(entry.count, EdgeTriples::kCountCap) << 24, 4);
            return true;
        },
        entry_sums);
    std::string out(kMagic, kMagicWidth);
    index_format::append_le(out, kVersion, 4);
    append_stamp(out, database);
    append_texts(out, counts.node_labels);
    append_texts(out, counts.edge_labels);
    index_format::append_le(out, counts.triples.size(), 4);
    for (const EdgeTriple& triple : counts.triples) {
        index_format::append_le(out, triple.first_label, 4);
        index_format::append_le(out, triple.edge_label, 4);
        index_format::append_le(out, triple.second_label, 4);
        index_format::append_le(out, triple.loop ? 1 : 0, 1);
    }
    index_format::append_le(out, counts.graphs(), 8);
    for (uint64_t sum : graph_sums) index_format::append_le(out, sum, 8);
    index_format::append_le(out, counts.entries.size(), 8);
    for (uint64_t sum : entry_sums) index_format::append_le(out, sum, 8);
    // Taken when everything before it is in place and before the tables are joined on, as those
    // have their block checksums.
    index_format::append_le(out, byte_checksum(reinterpret_cast<const unsigned char*>(out.data()), out.size()), 8);
    return out + tables;
}

Problem write_edge_triples(const std::string& db_file, TripleCounting counting, const EdgeTripleCounts& counts,
                           const FileStamp& database) {
    const std::string path = edge_triples_file(db_file);
    const std::string bytes = counting == TripleCounting::counted ? edge_triples_bytes(counts, database) : std::string();
    // Empty bytes mean there is nothing to write. An older file is removed so that it does not
    // stand for counts it no longer holds, and one already absent is no failure.
    if (bytes.empty()) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Problem::from_errno("cannot remove it");
        return {};
    }
    return write_replacing(path, [&](OutputBuffer& out) { out.put(bytes.data(), bytes.size()); });
}

// Fields are taken in the order they were written, and each count is held against the bytes left
// before anything is sized by it. Starting from an empty object keeps an earlier load from mixing
// with this one.
SidecarRead EdgeTriples::read(MappedFile file) {
    *this = EdgeTriples();
    const unsigned char* bytes = file.data();
    const std::size_t size = file.size();
    // At least 12 bytes are there after this test, so taking the version below cannot fail.
    if (size < kMagicWidth + 4 || std::memcmp(bytes, kMagic, kMagicWidth) != 0)
        return damaged_file("it is not an omvik edge-triple file");
    StampedFields fields(bytes + kMagicWidth, size - kMagicWidth);
    uint64_t version = 0, triples = 0, graphs = 0, entries = 0, sum = 0;
    fields.take(4, version);
    if (version != kVersion) return damaged_file("it is of a version this omvik does not read");
    // Takes one checksum per block of a table with `rows` rows: 1000 rows make two blocks, the
    // second partly filled. The rows themselves come later in the file, so more rows than the
    // remaining bytes could hold are refused first.
    const auto take_sums = [&](uint64_t rows, std::vector<uint64_t>& sums) {
        if (rows > fields.left() / kRowWidth) return false;
        sums.resize(CheckedBlocks::block_count(static_cast<std::size_t>(rows), kRowsPerBlock));
        for (uint64_t& block_sum : sums)
            if (!fields.take(8, block_sum)) return false;
        return true;
    };
    std::vector<uint64_t> graph_sums, entry_sums;
    if (!fields.take_stamp(database_) || !take_texts(fields, node_labels_) || !take_texts(fields, edge_labels_) ||
        !fields.take(4, triples) || triples > fields.left() / kTripleWidth)
        return damaged_file("it ends before its fields do");
    // The count was held against the full width of a triple, so the takes in this loop have their
    // bytes and go unchecked.
    triples_.resize(static_cast<std::size_t>(triples));
    for (EdgeTriple& triple : triples_) {
        uint64_t first = 0, edge = 0, second = 0, loop = 0;
        fields.take(4, first);
        fields.take(4, edge);
        fields.take(4, second);
        fields.take(1, loop);
        triple = {static_cast<uint32_t>(first), static_cast<uint32_t>(edge), static_cast<uint32_t>(second), loop == 1};
        // Label numbers are checked here once, so the edge filter can index its label tables with
        // them directly.
        if (first >= node_labels_.size() || second >= node_labels_.size() || edge >= edge_labels_.size() || loop > 1)
            return damaged_file("a triple names a label it does not hold");
    }
    // The graph table has one row more than there are graphs, so a count equal to the rows that
    // fit is already too many. This also keeps `graphs + 1` from wrapping to 0.
    if (!fields.take(8, graphs) || graphs >= fields.left() / kRowWidth || !take_sums(graphs + 1, graph_sums) || !fields.take(8, entries) ||
        !take_sums(entries, entry_sums))
        return damaged_file("it ends before its fields do");
    // Measured before the checksum is taken, since the checksum does not cover itself.
    const std::size_t summed = size - fields.left();
    if (!fields.take(8, sum)) return damaged_file("it ends before its fields do");
    if (sum != byte_checksum(bytes, summed)) return damaged_file("its checksum does not match its bytes");
    graphs_ = static_cast<std::size_t>(graphs);
    entries_ = static_cast<std::size_t>(entries);
    // The two tables must fill the rest of the file exactly; shorter and longer files are both
    // refused.
    const std::size_t tables = (graphs_ + 1 + entries_) * kRowWidth;
    if (fields.left() < tables) return damaged_file("it ends before its fields do");
    if (fields.left() > tables) return damaged_file("bytes are left over after its fields");
    const unsigned char* graph_table = fields.at();
    graph_table_ = CheckedBlocks(graph_table, graphs_ + 1, kRowWidth, kRowsPerBlock, std::move(graph_sums));
    entry_table_ = CheckedBlocks(graph_table + (graphs_ + 1) * kRowWidth, entries_, kRowWidth, kRowsPerBlock,
                                 std::move(entry_sums));
    // No graph to read them through: the empty table is checked now.
    if (graphs_ == 0 && (entries_ != 0 || !graph_table_.whole(0) || index_format::decode_le(graph_table, kRowWidth) != 0))
        return damaged_file("its graph table does not cover its entries in order");
    // Both tables point into the mapping, so the object takes it over to keep them readable.
    file_ = std::move(file);
    return {SidecarOutcome::loaded, {}};
}

bool EdgeTriples::damaged(const char* why) const {
    // The first reason stays, whatever is found later. Returning false lets a caller report damage
    // and fail in one statement.
    if (!damage_) damage_ = {why, {}};
    return false;
}

bool EdgeTriples::counts_of(std::size_t graph, std::vector<TripleCount>& counts) const {
    counts.clear();
    // A graph ends where the next one begins, so two rows are needed, and they may lie in
    // different blocks: graph 511 reads row 511 from the first block and row 512 from the second.
    if (!graph_table_.whole(graph) || !graph_table_.whole(graph + 1))
        return damaged("a block of its graph table does not match its checksum");
    // With rows 0, 3, 3 and three entries, graph 0 has entries 0 to 2 and graph 1 has none, which
    // is valid and gives an empty list.
    const uint64_t first = index_format::decode_le(graph_table_.row(graph), kRowWidth);
    const uint64_t end = index_format::decode_le(graph_table_.row(graph + 1), kRowWidth);
    // The graphs' entries follow one another from the first entry to the last.
    if (first > end || end > entries_ || (graph == 0 && first != 0) || (graph + 1 == graphs_ && end != entries_))
        return damaged("its graph table does not cover its entries in order");
    for (auto row = static_cast<std::size_t>(first); row < end; ++row) {
        if (!entry_table_.whole(row)) return damaged("a block of its entries does not match its checksum");
        const auto entry = static_cast<uint32_t>(index_format::decode_le(entry_table_.row(row), kRowWidth));
        // The triple limit is also the mask of the low 24 bits: 0x02000007 reads as triple 7 with
        // a count of 2.
        const TripleCount count{entry & kTripleLimit, entry >> 24};
        // Equal triples are refused as well as falling ones, since the filter's forward search
        // relies on strict order. On failure `counts` may still hold the rows read before the bad
        // one.
        if (count.triple >= triples_.size() || (!counts.empty() && count.triple <= counts.back().triple))
            return damaged("an entry names a triple out of order or that it does not hold");
        counts.push_back(count);
    }
    return true;
}

bool EdgeTriples::read_all(EdgeTripleCounts& counts) const {
    counts = EdgeTripleCounts();
    counts.node_labels = node_labels_;
    counts.edge_labels = edge_labels_;
    counts.triples = triples_;
    std::vector<TripleCount> one;
    for (std::size_t graph = 0; graph < graphs_; ++graph) {
        if (!counts_of(graph, one)) return false;
        counts.entries.insert(counts.entries.end(), one.begin(), one.end());
        // Appends where this graph's entries end, which is also where the next graph's begin.
        counts.graph_first.push_back(counts.entries.size());
    }
    return true;
}

SidecarCheck check_edge_triples(const std::string& db_file) {
    using State = SidecarCheck::State;
    MappedFile file;
    const MappedFile::Opened opened = file.open(edge_triples_file(db_file), false);
    if (opened.outcome == MappedFile::Outcome::missing) return {State::missing, opened.problem.text()};
    if (opened.outcome == MappedFile::Outcome::cannot_read) return {State::unreadable, opened.problem.text()};
    EdgeTriples triples;
    const SidecarRead read = triples.read(std::move(file));
    if (read.outcome != SidecarOutcome::loaded) return {State::damaged, read.problem.text()};
    InputFailure failure;
    const FileDescriptor db(open_regular_file(db_file, failure));
    FileStamp database;
    // The stamp and the recount below use the same open descriptor, so they look at one file even
    // if another takes its name meanwhile. The cheap stamp test comes before both full reads.
    if (!db.is_open() || !stamp_of_open(db.get(), database) || !stamp_matches(database, triples.database()))
        return {State::stale, "the database changed after it was written"};
    EdgeTripleCounts stored, counted;
    if (!triples.read_all(stored)) return {State::damaged, triples.damage().text()};
    // A database that can no longer be counted is reported the same way as counts that differ.
    if (count_edge_triples(db.get(), counted) != TripleCounting::counted || !(stored == counted))
        return {State::damaged, "its counts are not the database's"};
    return {State::fresh, {}};
}

}  // namespace omvik
