#pragma once
// The edge-triple counts of a database, `DB.index.triples` beside its
// index (edge_triple_count.h says what they are): omvik's filter of
// candidates by their labelled edges. Written only for a database with edge
// labels; the consoles never read it. It names the database it counts by
// the database's stamp, and checksums tell a damaged one.
//
// Layout, little-endian: the magic "OMVKTRIP", a version (4); the
// database's size (8), seconds (8) and nanoseconds (4) of modification; the
// node labels and then the edge labels, each a count (4) and per label its
// length (4) and bytes; the triple count (4) and per triple its first node
// label (4), edge label (4), second node label (4) and a loop flag (1); the
// graph count (8) and a checksum (8) per block of the graph table; the entry
// count (8) and a checksum (8) per block of the entries; a checksum (8) of
// all before; then the graph table, where each graph's entries begin (4)
// and one more row where the last one's end, and the entries (4), a triple
// in the low 24 bits and its count in the high 8, ascending by triple within
// a graph; a count of kCountCap stands for that many or more. The two
// tables' blocks are checked as a query reads them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/indexing/checked_blocks.h"
#include "engine/indexing/edge_triple_count.h"
#include "engine/io/file_stamp.h"
#include "engine/io/mapped_file.h"
#include "engine/io/problem.h"
#include "engine/query/index_sidecar.h"

namespace omvik {

// `DB.index.triples` beside `DB.index`.
std::string edge_triples_file(const std::string& db_file);

// The bytes of `counts` of the database stamped `database`, checksums
// included; empty when they cannot be laid out (too many triples or entries).
std::string edge_triples_bytes(const EdgeTripleCounts& counts, const FileStamp& database);

// Writes `db_file`'s triples file of `counts`, as `counting` found them in
// the database stamped `database` before it was read (a database changed
// meanwhile leaves a stale file); removes any that stands when the database
// has no edge labels, cannot be read with them or has counts too many to lay out.
Problem write_edge_triples(const std::string& db_file, TripleCounting counting, const EdgeTripleCounts& counts,
                           const FileStamp& database);

class EdgeTriples {
public:
    static constexpr std::size_t kRowWidth = 4;
    // Counts of more triples, or more entries than rows can number, are
    // not written.
    static constexpr uint32_t kTripleLimit = (1u << 24) - 1;
    static constexpr uint32_t kCountCap = 255;
    static constexpr std::size_t kRowsPerBlock = 512;

    bool loaded() const { return !graph_table_.empty(); }
    const FileStamp& database() const { return database_; }
    std::size_t graphs() const { return graphs_; }
    const std::vector<std::string>& node_labels() const { return node_labels_; }
    const std::vector<std::string>& edge_labels() const { return edge_labels_; }
    const std::vector<EdgeTriple>& triples() const { return triples_; }

    // Checks the file's header and takes its tables, whose blocks are
    // checked as they are read; the problem says why it cannot be read.
    SidecarRead read(MappedFile file);

    // Graph `graph`'s counts (below graphs()), replacing `counts`; false,
    // with damage() said, when its rows are damaged. Not for several
    // threads at once.
    bool counts_of(std::size_t graph, std::vector<TripleCount>& counts) const;
    // Every graph's counts as `counts` holds them; false when damaged.
    bool read_all(EdgeTripleCounts& counts) const;

    // Why rows read since the load do not hold what they should; empty while
    // every one did.
    const Problem& damage() const { return damage_; }

private:
    bool damaged(const char* why) const;

    MappedFile file_;
    FileStamp database_;
    std::size_t graphs_ = 0, entries_ = 0;
    std::vector<std::string> node_labels_, edge_labels_;
    std::vector<EdgeTriple> triples_;
    CheckedBlocks graph_table_, entry_table_;
    mutable Problem damage_;
};

// Whether `db_file`'s triples file describes the database as it stands,
// every count compared with what the database holds now.
SidecarCheck check_edge_triples(const std::string& db_file);

}  // namespace omvik
