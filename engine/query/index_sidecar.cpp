/*
 * Builds, writes, reads and verifies the sidecar that stores where a database's graphs and its
 * index's records lie. A build first collects both kinds of places from the finished files, then
 * stamps the index and writes the sidecar; the database's stamp must already be set by the caller.
 * Reading checks the header and leaves both tables in the mapping to be checked by block later.
 * The full check compares stamps first, then every place with the index and the database
 * themselves.
 */
#include "engine/query/index_sidecar.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <utility>

#include "engine/indexing/byte_checksum.h"
#include "engine/indexing/index_format.h"
#include "engine/io/fd_io.h"
#include "engine/io/file_descriptor.h"
#include "engine/io/input_file.h"
#include "engine/io/mapped_file.h"
#include "engine/io/positioned_stream.h"
#include "engine/io/replacing_file.h"
#include "engine/query/stamped_fields.h"
#include "engine/reader/graph_offsets.h"

namespace omvik {

namespace {

constexpr char kMagic[] = "OMVKSIDE";
constexpr std::size_t kMagicWidth = 8;
// Only this version is accepted on reading, so it must change with the layout.
constexpr uint32_t kVersion = 4;
constexpr std::size_t kChecksumWidth = 8;

SidecarRead damaged(const char* why) { return {SidecarOutcome::damaged, {why, {}}}; }

}  // namespace

std::string sidecar_file(const std::string& db_file) { return db_file + ".index.omvik"; }

// The tables are encoded first because the header holds their block checksums. A damaged block in
// either gives empty bytes, which a good sidecar cannot be, as it has at least its header.
std::string sidecar_bytes(const IndexSidecar& sidecar) {
    std::string tables;
    std::vector<uint64_t> offset_sums, record_sums;
    if (!sidecar.graph_offsets.encode(tables, offset_sums) || !sidecar.records.encode(tables, record_sums)) return {};
    std::string out(kMagic, kMagicWidth);
    index_format::append_le(out, kVersion, 4);
    append_stamp(out, sidecar.database);
    append_stamp(out, sidecar.index);
    append_stamp(out, sidecar.earlier_index);
    index_format::append_le(out, sidecar.graph_offsets.size(), 8);
    for (uint64_t sum : offset_sums) index_format::append_le(out, sum, 8);
    index_format::append_le(out, sidecar.records.size(), 8);
    for (uint64_t sum : record_sums) index_format::append_le(out, sum, 8);
    // Covers the header only; the tables joined on below are covered by the block checksums inside
    // it.
    index_format::append_le(out, byte_checksum(reinterpret_cast<const unsigned char*>(out.data()), out.size()), kChecksumWidth);
    return out + tables;
}

namespace {

// Whether the files open on `a` and `b`, both `size` bytes long, hold the
// same bytes. Read a block at a time: mapping two whole indexes would make
// them part of the build's peak memory.
bool same_bytes(int a, int b, uint64_t size) {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::vector<char> ours(kBlock), theirs(kBlock);
    for (uint64_t at = 0; at < size; at += kBlock) {
        // The last block may be short: 2.5 MiB is compared as 1, 1 and 0.5 MiB. A failed or short
        // read counts as a difference, so an unreadable file is not taken for an equal one.
        const auto want = static_cast<std::size_t>(std::min<uint64_t>(kBlock, size - at));
        if (pread_fully(a, ours.data(), want, at) != static_cast<long>(want) ||
            pread_fully(b, theirs.data(), want, at) != static_cast<long>(want) ||
            std::memcmp(ours.data(), theirs.data(), want) != 0)
            return false;
    }
    return true;
}

// The stamp of the index standing as `index_file` when its bytes are those
// of the index open on `fd` and it is another file; size 0 otherwise.
FileStamp same_index_standing(const std::string& index_file, int fd) {
    struct stat mine, standing;
    InputFailure failure;
    const FileDescriptor old_file(open_regular_file(index_file, failure));
    FileStamp stamp;
    // The cheap tests come first, so bytes are compared only for two different files of equal
    // size. The same device and inode mean that the open index is already the one standing.
    if (!old_file.is_open() || ::fstat(fd, &mine) != 0 || ::fstat(old_file.get(), &standing) != 0 ||
        (mine.st_dev == standing.st_dev && mine.st_ino == standing.st_ino) || mine.st_size != standing.st_size ||
        !same_bytes(fd, old_file.get(), static_cast<uint64_t>(mine.st_size)) || !stamp_of(index_file, stamp))
        return {};
    return stamp;
}

}  // namespace

Problem find_sidecar_places(IndexSidecar& sidecar, int db_fd, int index_fd) {
    {
        // This scope frees the loaded index, its labels and its tree before the database is
        // scanned.
        MappedIndex index;
        LabelMap labels;
        OCPTree tree;
        MappedFile file;
        const MappedFile::Opened opened = file.map(index_fd, true);
        if (opened.outcome != MappedFile::Outcome::mapped) return {"cannot read the index just written", opened.problem.text()};
        const MappedIndex::Loaded loaded = index.load_mapped(std::move(file), labels, tree);
        if (loaded.outcome != MappedIndex::Outcome::loaded) return {"cannot read the index just written", loaded.problem.text()};
        sidecar.records = RecordPlaces(index.records_read_whole());
    }
    PositionedStream db(db_fd);
    sidecar.graph_offsets = graph_offsets(db);
    // A read error ends the scan just as the end of the text does; only the stream's bad state
    // tells them apart, so it is asked after the scan.
    if (db.bad()) return Problem::from_errno("cannot read the database again");
    return {};
}

// Takes the sidecar by value and fills in both index stamps itself. If the index standing has the
// same bytes as the new one, its stamp is kept too, so the sidecar fits whichever of the two is in
// place.
Problem write_index_sidecar(const std::string& db_file, IndexSidecar known, int index_fd) {
    if (!stamp_of_open(index_fd, known.index)) return Problem::from_errno("cannot examine the index");
    known.earlier_index = same_index_standing(db_file + ".index", index_fd);
    const std::string bytes = sidecar_bytes(known);
    if (bytes.empty()) return {"its record places do not match their checksums", {}};
    return write_replacing(sidecar_file(db_file), [&](OutputBuffer& out) { out.put(bytes.data(), bytes.size()); });
}

bool describes_index(const IndexSidecar& sidecar, const FileStamp& found) {
    // A size of 0 marks that no earlier index was recorded, so such a stamp is not compared.
    return stamp_matches(found, sidecar.index) || (sidecar.earlier_index.size > 0 && stamp_matches(found, sidecar.earlier_index));
}

namespace {

// Both ways of reading end here, so a failed opening is turned into an outcome before any byte is
// touched. `sidecar` is filled in as fields are read and may be partly set on failure; use it only
// when the outcome is loaded.
SidecarRead decode_sidecar(MappedFile file, const MappedFile::Opened& opened, IndexSidecar& sidecar) {
    if (opened.outcome != MappedFile::Outcome::mapped)
        return {opened.outcome == MappedFile::Outcome::missing ? SidecarOutcome::missing : SidecarOutcome::cannot_read,
                opened.problem};
    const unsigned char* bytes = file.data();
    const std::size_t size = file.size();
    if (size < kMagicWidth + 4 || std::memcmp(bytes, kMagic, kMagicWidth) != 0) return damaged("it is not an omvik sidecar");
    StampedFields fields(bytes + kMagicWidth, size - kMagicWidth);
    uint64_t version = 0, graphs = 0, records = 0, sum = 0;
    fields.take(4, version);
    if (version != kVersion) return damaged("it is of a version this omvik does not read");
    const char* truncated = "it ends before its fields do";
    // Each table's count, then a checksum per block of it.
    const auto take_sums = [&](std::size_t blocks, std::vector<uint64_t>& sums) {
        // Checked before the resize, so a damaged count cannot ask for more memory than the file's
        // size allows, and the takes below have their bytes.
        if (blocks > fields.left() / 8) return false;
        sums.resize(blocks);
        for (uint64_t& block_sum : sums) fields.take(8, block_sum);
        return true;
    };
    std::vector<uint64_t> offset_sums, record_sums;
    // The fields come in the order sidecar_bytes writes them. Each table's count is bounded by the
    // bytes left, which also keeps the sizes computed from the counts below from overflowing.
    if (!fields.take_stamp(sidecar.database) || !fields.take_stamp(sidecar.index) ||
        !fields.take_stamp(sidecar.earlier_index) || !fields.take(8, graphs) || graphs > fields.left() / GraphPlaces::kOffsetWidth ||
        !take_sums(GraphPlaces::block_count(static_cast<std::size_t>(graphs)), offset_sums) || !fields.take(8, records) ||
        records > fields.left() / RecordPlaces::kRecordWidth ||
        !take_sums(RecordPlaces::block_count(static_cast<std::size_t>(records)), record_sums))
        return damaged(truncated);
    const auto graph_count = static_cast<std::size_t>(graphs);
    const auto record_count = static_cast<std::size_t>(records);
    // The length of everything before the header's checksum, measured before that field is taken.
    const std::size_t summed = size - fields.left();
    if (!fields.take(kChecksumWidth, sum)) return damaged(truncated);
    if (sum != byte_checksum(bytes, summed)) return damaged("its checksum does not match its bytes");
    const std::size_t tables = graph_count * GraphPlaces::kOffsetWidth + record_count * RecordPlaces::kRecordWidth;
    if (fields.left() < tables) return damaged(truncated);
    if (fields.left() > tables) return damaged("bytes are left over after its fields");
    const std::size_t offsets = size - fields.left();
    // The records' table follows the offsets directly: with 3 graphs it begins 24 bytes after
    // them.
    const std::size_t table = offsets + graph_count * GraphPlaces::kOffsetWidth;
    // The offsets keep a bare pointer into the mapping, which then moves into the records. They
    // stay readable only while those records live, so the two must be kept together.
    sidecar.graph_offsets = GraphPlaces(bytes + offsets, graph_count, std::move(offset_sums), sidecar.database.size);
    sidecar.records = RecordPlaces(std::move(file), table, record_count, std::move(record_sums));
    return {SidecarOutcome::loaded, {}};
}

}  // namespace

SidecarRead read_index_sidecar(const std::string& path, IndexSidecar& sidecar) {
    MappedFile file;
    const MappedFile::Opened opened = file.open(path, false);
    return decode_sidecar(std::move(file), opened, sidecar);
}

// For a caller that already holds the mapping: the opening is passed on as successful.
SidecarRead read_index_sidecar(MappedFile file, IndexSidecar& sidecar) {
    return decode_sidecar(std::move(file), {MappedFile::Outcome::mapped, {}}, sidecar);
}

SidecarCheck check_index_sidecar(const std::string& db_file, const MappedIndex& index) {
    using State = SidecarCheck::State;
    IndexSidecar sidecar;
    const SidecarRead read = read_index_sidecar(sidecar_file(db_file), sidecar);
    switch (read.outcome) {
        case SidecarOutcome::missing: return {State::missing, read.problem.text()};
        case SidecarOutcome::cannot_read: return {State::unreadable, read.problem.text()};
        case SidecarOutcome::damaged: return {State::damaged, read.problem.text()};
        case SidecarOutcome::loaded: break;
    }
    FileStamp database, index_stamp;
    // Stamps are compared before the tables, as a stale sidecar needs no full read. The index may
    // match either of the two stamps recorded for it.
    if (!stamp_of(db_file, database) || !stamp_of(db_file + ".index", index_stamp) ||
        !stamp_matches(database, sidecar.database) || !describes_index(sidecar, index_stamp))
        return {State::stale, "the database or its index changed after it was written"};
    std::vector<IndexRecord> records;
    if (!sidecar.records.read_all(records)) return {State::damaged, "its record places do not match their checksums"};
    // Matching checksums only show that the table is as it was written; comparing it with the
    // index shows that it was right.
    if (records != index.records_read_whole()) return {State::damaged, "its record places are not the index's"};
    std::ifstream db;
    InputFailure failure;
    if (!open_regular_input(db_file, db, failure)) return {State::unreadable, "cannot read the database (" + failure.detail + ")"};
    std::vector<uint64_t> offsets;
    if (!sidecar.graph_offsets.read_all(offsets))
        return {State::damaged, "its graph offsets do not match their checksums or do not ascend within the database"};
    // Scans the whole database again, so this costliest comparison comes last.
    if (offsets != graph_offsets(db)) return {State::damaged, "its graph offsets are not the database's"};
    return {State::fresh, {}};
}

const char* sidecar_state_name(SidecarCheck::State state) {
    switch (state) {
        case SidecarCheck::State::fresh: return "fresh";
        case SidecarCheck::State::missing: return "missing";
        case SidecarCheck::State::unreadable: return "unreadable";
        case SidecarCheck::State::damaged: return "damaged";
        case SidecarCheck::State::stale: return "stale";
    }
    // Reached only for a value outside the enum. Without a default case, compilers that warn about
    // switches can point out a new state that has no name yet.
    return "missing";
}

}  // namespace omvik
