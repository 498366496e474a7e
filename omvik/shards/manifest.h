#pragma once
// The manifest of a sharded collection, DIR/manifest.tsv: the shards a
// database was cut into, consecutive ranges of its graphs, in the order of
// their graph numbers. Text, fields separated by one tab, every line ended
// by '\n':
//
//   omvik-manifest  1
//   shard  first_graph  graphs  bytes  modified  fingerprint
//   shard-0.txt  0  286  52012  1703412345.123456789  crc32:1a2b3c4d
//   ...
//   end  7
//
// The first line identifies the file: omvik takes any database argument
// whose first line begins "omvik-manifest<TAB>" as a manifest, whatever its
// name (a database's first token is a '#' header, so none is taken for
// one). The second names the columns. A shard line gives the shard's file,
// a name in the manifest's own folder (not empty, no '/', no "..", no
// control byte), its first global graph number (0, then each shard's first
// plus its graphs), its graph count (at most 2^31 - 1), its size in bytes,
// its modification time (seconds since the epoch, a dot, nine digits of
// nanoseconds) and its content fingerprint (fingerprint.h). Numbers are
// plain decimal digits without a sign or leading zeros. The last line counts
// the shards, so that a manifest cut short at a line's end is refused too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/file_stamp.h"
#include "engine/io/problem.h"

namespace omvik {

struct ManifestShard {
    std::string name;
    int64_t first_graph = 0;
    uint64_t graphs = 0;
    FileStamp stamp;
    std::string fingerprint;
};

struct Manifest {
    std::string path;    // as given
    std::string folder;  // where the shards are: the folder of `path`
    std::vector<ManifestShard> shards;
    std::string identity;  // the fingerprint of the manifest's bytes

    std::string shard_path(std::size_t shard) const { return folder + "/" + shards[shard].name; }
    // The graphs of all shards.
    int64_t graphs() const;
};

// The file name omvik shard gives a manifest in its folder.
inline constexpr const char* kManifestName = "manifest.tsv";

// Whether the regular file `path` begins with a manifest's first line (of
// any version). Reads no more than that line's first bytes; false for
// anything that cannot be opened.
bool is_manifest(const std::string& path);

// Reads `text` as a manifest into `shards`; an empty string, or what is
// wrong with it ("line 3: ...").
std::string parse_manifest(std::string_view text, std::vector<ManifestShard>& shards);

// The manifest of `shards` (their first graph numbers as given).
std::string manifest_text(const std::vector<ManifestShard>& shards);

// Reads and checks the manifest `path`; an empty string, or what is wrong.
std::string read_manifest(const std::string& path, Manifest& manifest);

// Writes the manifest of `shards` as `path`, through a temporary file
// renamed into place.
Problem write_manifest(const std::string& path, const std::vector<ManifestShard>& shards);

// A modification time as the manifest writes it: "1703412345.123456789".
std::string modified_text(const FileStamp& stamp);

// Why `path` cannot be stamped: "missing (No such file or directory)", "not
// a regular file", or the system's reason.
std::string unstamped_reason(const std::string& path);

// Whether shard `shard`'s file stands as the manifest records it (its size
// and modification time; a time of whole seconds, as a copy that keeps no
// more leaves it, is taken for the recorded one in the same second): an
// empty string, or what is wrong with it.
std::string shard_file_problem(const Manifest& manifest, std::size_t shard);

// Whether `name` may name a file of a manifest's folder.
bool is_folder_file_name(std::string_view name);

}  // namespace omvik
