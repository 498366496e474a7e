/*
 * Keeps a companion file beside a database's index that records where each graph starts in the
 * database and where each node record lies in the index, tied to both files by size and
 * modification time. Writing gathers these facts, stamps the index and lays the fields out behind
 * a magic and a version, with a checksum last. Reading takes the fields back in the same order, so
 * sidecar_bytes and read_index_sidecar must change together. Checking compares the stamps first,
 * then works the records and offsets out again from the real files.
 */
#include "query/index_sidecar.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <utility>

#include "cli/input_file.h"
#include "indexing/index_format.h"
#include "indexing/replacing_file.h"
#include "reader/graph_offsets.h"

namespace omvik {

namespace {

constexpr char kMagic[] = "OMVKSIDE";
// The array holds nine bytes with its closing zero; this width keeps the zero out of the file and
// out of the comparison.
constexpr std::size_t kMagicWidth = 8;
constexpr uint32_t kVersion = 1;
// Offset, subtree end and flags: 13 bytes a record. The reader divides by this to bound the record
// count, so it must match what sidecar_bytes writes.
constexpr std::size_t kRecordWidth = 8 + 4 + 1;
constexpr std::size_t kChecksumWidth = 8;
constexpr unsigned char kEntriesAscend = 1;

// A checksum over words, enough to tell a damaged file from a whole one.
uint64_t checksum(const unsigned char* data, std::size_t size) {
    uint64_t hash = 0xcbf29ce484222325u;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        hash = (hash ^ index_format::decode_le(data + i, 8)) * 0x100000001b3u;
        // Multiplying carries a change only towards the high bits; the shift brings it back down
        // to the low ones.
        hash ^= hash >> 29;
    }
    // Bytes past the last whole word go in singly: 20 bytes are two words and four single bytes.
    for (; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3u;
    return hash ^ size;
}

void put_le(std::string& out, uint64_t value, std::size_t width) {
    // Lowest byte first, whatever the machine's own order: 0x0102 in width 4 becomes 02 01 00 00.
    for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void put_stamp(std::string& out, const FileStamp& stamp) {
    put_le(out, stamp.size, 8);
    // The cast keeps the bit pattern, so a time before 1970 comes back negative when take_stamp
    // casts it the other way.
    put_le(out, static_cast<uint64_t>(stamp.seconds), 8);
    put_le(out, stamp.nanoseconds, 4);
}

// Reads fields off the front of the bytes, failing once they run short.
class Fields {
public:
    Fields(const unsigned char* data, std::size_t size) : at_(data), left_(size) {}
    std::size_t left() const { return left_; }
    // A failed take moves nothing and leaves the value as it was, so callers that skip the result
    // must have checked the length beforehand.
    bool take(std::size_t width, uint64_t& value) {
        if (left_ < width) return false;
        value = index_format::decode_le(at_, width);
        at_ += width;
        left_ -= width;
        return true;
    }
    // On failure the size may already be overwritten, so a stamp counts only when this returns
    // true.
    bool take_stamp(FileStamp& stamp) {
        uint64_t seconds = 0, nanoseconds = 0;
        if (!take(8, stamp.size) || !take(8, seconds) || !take(4, nanoseconds)) return false;
        stamp.seconds = static_cast<int64_t>(seconds);
        stamp.nanoseconds = static_cast<uint32_t>(nanoseconds);
        return true;
    }

private:
    const unsigned char* at_;
    std::size_t left_;
};

SidecarRead damaged(const char* why) { return {SidecarOutcome::damaged, {why, {}}}; }

}  // namespace

// A missing file and one that is not regular both give false, with the stamp untouched. stat
// follows links, so a link gets the stamp of its target.
bool stamp_of(const std::string& path, FileStamp& stamp) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.seconds = info.st_mtim.tv_sec;
    stamp.nanoseconds = static_cast<uint32_t>(info.st_mtim.tv_nsec);
    return true;
}

std::string sidecar_file(const std::string& db_file) { return db_file + ".index.omvik"; }

// With no graphs and no records this gives 76 bytes: 8 magic, 4 version, 40 for two stamps, 16 for
// two counts, 8 checksum. Two graphs and three records add 16 and 39, making 131.
std::string sidecar_bytes(const IndexSidecar& sidecar) {
    std::string out(kMagic, kMagicWidth);
    put_le(out, kVersion, 4);
    put_stamp(out, sidecar.database);
    put_stamp(out, sidecar.index);
    put_le(out, sidecar.graph_offsets.size(), 8);
    for (uint64_t offset : sidecar.graph_offsets) put_le(out, offset, 8);
    put_le(out, sidecar.records.size(), 8);
    for (const IndexRecord& record : sidecar.records) {
        put_le(out, record.offset, 8);
        put_le(out, record.subtree_end, 4);
        put_le(out, record.entries_ascend ? kEntriesAscend : 0, 1);
    }
    put_le(out, checksum(reinterpret_cast<const unsigned char*>(out.data()), out.size()), kChecksumWidth);
    return out;
}

// The database stamp is the caller's and is not taken again here. If the file's size or time has
// changed since, the sidecar carries the old stamp and check_index_sidecar calls it stale.
Problem write_index_sidecar(const std::string& db_file, const FileStamp& database) {
    IndexSidecar sidecar;
    sidecar.database = database;
    {
        // The scope ends the index, labels and tree before the database is scanned; only the
        // records are kept.
        MappedIndex index;
        LabelMap labels;
        OCPTree tree;
        const MappedIndex::Loaded loaded = index.load(db_file + ".index", labels, tree);
        if (loaded.outcome != MappedIndex::Outcome::loaded) return {"cannot read the index just written", loaded.problem.text()};
        sidecar.records = index.records_read_whole();
    }
    std::ifstream db;
    InputFailure failure;
    if (!open_regular_input(db_file, db, failure)) return {"cannot read the database again", failure.detail};
    sidecar.graph_offsets = graph_offsets(db);
    return write_index_sidecar(db_file, std::move(sidecar));
}

Problem write_index_sidecar(const std::string& db_file, IndexSidecar known) {
    // This replaces any index stamp the caller set, so the index must already stand under its
    // final name. The other fields are written as given.
    if (!stamp_of(db_file + ".index", known.index)) return Problem::from_errno("cannot examine the index");
    const std::string bytes = sidecar_bytes(known);
    return write_replacing(sidecar_file(db_file), [&](OutputBuffer& out) { out.put(bytes.data(), bytes.size()); });
}

// Fields are filled in as they are read, so the sidecar's contents count only when the outcome is
// `loaded`.
SidecarRead read_index_sidecar(const std::string& path, IndexSidecar& sidecar) {
    std::ifstream in;
    InputFailure failure;
    if (!open_regular_input(path, in, failure)) {
        const bool unreadable = failure.kind == InputFailure::Kind::unreadable;
        return {unreadable ? SidecarOutcome::cannot_read : SidecarOutcome::missing, {failure.detail, {}}};
    }
    // One read of the whole file: it is checked whole anyway.
    std::vector<unsigned char> bytes;
    in.seekg(0, std::ios::end);
    // A failed seek gives -1, reported below as cannot_read. An empty file skips the read and
    // fails the length test instead, as damaged.
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), size);
    }
    if (size < 0 || (size > 0 && in.gcount() != size) || in.bad())
        return {SidecarOutcome::cannot_read, Problem::from_errno("cannot read it")};
    // At least 20 bytes are needed, which also keeps the subtraction for `body` from wrapping
    // below zero.
    if (bytes.size() < kMagicWidth + 4 + kChecksumWidth || std::memcmp(bytes.data(), kMagic, kMagicWidth) != 0)
        return damaged("it is not an omvik sidecar");
    const std::size_t body = bytes.size() - kChecksumWidth;
    if (index_format::decode_le(bytes.data() + body, kChecksumWidth) != checksum(bytes.data(), body))
        return damaged("its checksum does not match its bytes");
    Fields in_body(bytes.data() + kMagicWidth, body - kMagicWidth);
    uint64_t version = 0, graphs = 0, records = 0;
    // The length test above guarantees these four bytes, so the result needs no look.
    in_body.take(4, version);
    if (version != kVersion) return damaged("it is of a version this omvik does not read");
    const char* truncated = "it ends before its fields do";
    if (!in_body.take_stamp(sidecar.database) || !in_body.take_stamp(sidecar.index) || !in_body.take(8, graphs))
        return damaged(truncated);
    // Dividing what is left, rather than multiplying the count, cannot overflow, and it stops a
    // wild count before resize asks for the memory. With 40 bytes left, 5 graphs pass and 6 do
    // not. The takes in the loop then cannot run short.
    if (graphs > in_body.left() / 8) return damaged(truncated);
    sidecar.graph_offsets.resize(static_cast<std::size_t>(graphs));
    for (uint64_t& offset : sidecar.graph_offsets) in_body.take(8, offset);
    // The count must be taken first, since left() is then the room for the records alone: 26 bytes
    // hold two.
    if (!in_body.take(8, records) || records > in_body.left() / kRecordWidth) return damaged(truncated);
    sidecar.records.resize(static_cast<std::size_t>(records));
    for (IndexRecord& record : sidecar.records) {
        uint64_t subtree_end = 0, flags = 0;
        in_body.take(8, record.offset);
        in_body.take(4, subtree_end);
        in_body.take(1, flags);
        record.subtree_end = static_cast<uint32_t>(subtree_end);
        record.entries_ascend = (flags & kEntriesAscend) != 0;
    }
    if (in_body.left() != 0) return damaged("bytes are left over after its fields");
    // Equal neighbours are refused too: 0, 40, 40 fails. The bound is the size in the sidecar's
    // own stamp, not that of the database as it is now; check_index_sidecar compares the two.
    for (std::size_t i = 0; i < sidecar.graph_offsets.size(); ++i)
        if ((i > 0 && sidecar.graph_offsets[i] <= sidecar.graph_offsets[i - 1]) ||
            sidecar.graph_offsets[i] >= sidecar.database.size)
            return damaged("its graph offsets do not ascend within the database");
    return {SidecarOutcome::loaded, {}};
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
    // Stamps come before contents: against changed files a difference would say nothing about
    // damage, and the full scan of the database is spared. A database or index that cannot be
    // stamped counts as stale as well.
    if (!stamp_of(db_file, database) || !stamp_of(db_file + ".index", index_stamp) || database != sidecar.database ||
        index_stamp != sidecar.index)
        return {State::stale, "the database or its index changed after it was written"};
    if (sidecar.records != index.records_read_whole()) return {State::damaged, "its record places are not the index's"};
    std::ifstream db;
    InputFailure failure;
    if (!open_regular_input(db_file, db, failure)) return {State::unreadable, "cannot read the database (" + failure.detail + ")"};
    if (sidecar.graph_offsets != graph_offsets(db)) return {State::damaged, "its graph offsets are not the database's"};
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
    // Reached only by a value outside the enumerators.
    return "missing";
}

}  // namespace omvik
