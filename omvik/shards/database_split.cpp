/*
 * Cuts a database text into shard files in one forward pass over two descriptors: the reader
 * parses graphs and tells where each header starts, while the copier follows behind it and moves
 * the bytes. shard_of gives each graph its shard, and split_database closes and opens shards until
 * the open one is that graph's. The copier works in the order begin_shard, copy_to, end_shard, and
 * its count of finished shards gives the next file's number. Once the copier exists, a failure
 * leads to discard, so that the caller gets the full set or none.
 */
#include "omvik/shards/database_split.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "engine/io/fd_io.h"
#include "engine/io/file_stamp.h"
#include "engine/io/fingerprint.h"
#include "engine/io/input_file.h"
#include "engine/io/replacing_file.h"
#include "engine/io/same_file.h"
#include "omvik/output/reading_problems.h"
#include "omvik/output/undeclared_edges.h"

namespace omvik {

namespace {

// How far the copy may lag behind the reader: the lagging bytes are still
// in the system's cache, and large copies are cheap.
constexpr uint64_t kCopyBlock = uint64_t{1} << 20;

// Copies the source's bytes, forward, into one shard file after another.
class ShardCopier {
public:
    ShardCopier(int source_fd, const struct stat& source, const SplitTarget& target, const Reporter& report)
        : source_fd_(source_fd), source_(source), target_(target), report_(report), block_(kCopyBlock) {}
    // The copier owns the descriptor from its construction on, so every later return of
    // split_database closes it. A copy of the object would close it twice, hence the deleted
    // copies.
    ~ShardCopier() { ::close(source_fd_); }
    ShardCopier(const ShardCopier&) = delete;
    ShardCopier& operator=(const ShardCopier&) = delete;

    // Opens the next shard's file.
    bool begin_shard() {
        // shards_ grows only in end_shard, so this number and the name recorded there agree for
        // the same shard.
        path_ = target_.folder + "/" + shard_file_name(target_.first_number + shards_.size());
        // Refused before anything is opened: putting this shard in place would replace the
        // database under its own name, and discard would then remove it.
        if (names_file(path_, source_))
            return fail(path_, "is the database being sharded; shard it into another folder");
        file_ = std::make_unique<ReplacingFile>(path_);
        if (!file_->open()) return fail(path_, file_->problem().text());
        fingerprint_ = Fingerprint();
        bytes_ = 0;
        return true;
    }

    // Copies the source's bytes up to byte `end` into the open shard.
    bool copy_to(uint64_t end) {
        // `end` is an absolute offset in the source, not a length. A call with an offset already
        // reached copies nothing, which is how a shard without graphs gets no bytes.
        while (copied_ < end) {
            const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(end - copied_, block_.size()));
            const ssize_t got = pread_some(source_fd_, block_.data(), want, copied_);
            // Zero bytes before `end` means that the source is now shorter than when its size or
            // header was seen.
            if (got <= 0) return fail(source_path_, got == 0 ? "ended while it was being copied" : "cannot read it");
            const auto size = static_cast<std::size_t>(got);
            if (!file_->write_bytes(block_.data(), size)) return fail(path_, file_->problem().text());
            fingerprint_.add(block_.data(), size);
            copied_ += size;
            bytes_ += size;
        }
        return true;
    }
    uint64_t copied() const { return copied_; }

    // Puts the open shard in place, holding `graphs` graphs from `first_graph`.
    bool end_shard(int64_t first_graph, uint64_t graphs) {
        if (!file_->commit()) return fail(path_, file_->problem().text());
        file_.reset();
        ManifestShard shard;
        shard.name = shard_file_name(target_.first_number + shards_.size());
        shard.first_graph = first_graph;
        shard.graphs = graphs;
        shard.fingerprint = fingerprint_.text();
        // Noted as soon as the file is in place, ahead of the checks below, so that discard
        // removes it too if one of them fails.
        written_.push_back(path_);
        if (!stamp_of(path_, shard.stamp)) return fail(path_, unstamped_reason(path_));
        if (shard.stamp.size != bytes_) return fail(path_, "changed as it was written");
        shards_.push_back(std::move(shard));
        return true;
    }

    // Removes every shard this copier put in place.
    void discard() {
        // The open shard was never committed, so it is dropped apart from the files listed in
        // written_.
        file_.reset();
        for (const std::string& path : written_) ::unlink(path.c_str());
        written_.clear();
        shards_.clear();
    }

    void set_source_path(const std::string& path) { source_path_ = path; }
    std::vector<ManifestShard>& shards() { return shards_; }

private:
    bool fail(const std::string& file, const std::string& what) {
        report_.problem(file, what + "; no shard was kept");
        return false;
    }

    int source_fd_;
    struct stat source_;
    const SplitTarget& target_;
    const Reporter& report_;
    std::string source_path_;
    std::vector<char> block_;
    uint64_t copied_ = 0;

    std::string path_;  // of the open shard
    std::unique_ptr<ReplacingFile> file_;
    Fingerprint fingerprint_;
    uint64_t bytes_ = 0;
    std::vector<std::string> written_;
    std::vector<ManifestShard> shards_;
};

// The shard of a graph: by where its header starts, or by its number.
std::size_t shard_of(const SplitRule& rule, uint64_t graph, uint64_t header, uint64_t size) {
    // A size in graphs takes precedence: with 2 per shard, graphs 0 and 1 go to shard 0 and graph
    // 2 to shard 1.
    if (rule.graphs_per_shard > 0) return static_cast<std::size_t>(graph / rule.graphs_per_shard);
    // header * shards / size, without overflow for any file.
    const auto cut = static_cast<unsigned __int128>(header) * rule.shards / size;
    // In a source of 100 bytes cut in 3, a header at byte 33 gives 99 / 100 = 0 and one at byte 34
    // gives 102 / 100 = 1. The cap keeps a header found past the size taken at the start in the
    // last shard.
    return static_cast<std::size_t>(std::min<unsigned __int128>(cut, rule.shards - 1));
}

}  // namespace

std::string shard_file_name(std::size_t number) { return "shard-" + std::to_string(number) + ".txt"; }

bool split_database(const std::string& source, const SplitRule& rule, const SplitTarget& target, bool strict,
                    ProgressLine& progress, const Reporter& report, std::vector<ManifestShard>& shards) {
    std::ifstream in;
    InputFailure failure;
    if (!open_regular_input(source, in, failure)) {
        report.problem(source, failure.detail);
        return false;
    }
    int copy_fd = open_regular_file(source, failure);
    // Its identity tells a shard written over it; its stamp, a change under the split.
    struct stat source_file;
    if (copy_fd < 0 || ::fstat(copy_fd, &source_file) != 0) {
        if (copy_fd >= 0) ::close(copy_fd);
        report.problem(source, failure.detail.empty() ? "cannot be examined" : failure.detail);
        return false;
    }
    // Taken before the first graph is read and compared again at the end. The size in it also
    // serves as the end of the last shard.
    const FileStamp before = stamp_from_info(source_file);
    const uint64_t size = before.size;
    ShardCopier copier(copy_fd, source_file, target, report);
    copier.set_source_path(source);

    LabelMap labels;  // looked up by the reader, as the build's would be
    GraphReader_gff reader(labels, in);
    UndeclaredEdges undeclared;
    std::size_t shard = 0;
    int64_t shard_first = target.first_graph;
    uint64_t in_shard = 0;
    bool copying = copier.begin_shard();
    while (copying) {
        MstlGraph graph(reader.next_graph);
        if (!reader.readGraph(&graph)) break;
        const auto number = static_cast<uint64_t>(graph.graph_no);
        undeclared.after_graph(reader, graph.graph_no);
        const uint64_t header = reader.header_offset();
        // Often runs no time at all, and several times when a graph skips shards. The first turn
        // closes the open shard with its graphs; resetting in_shard makes the skipped ones empty,
        // each starting at the same graph number as the next.
        for (const std::size_t home = shard_of(rule, number, header, size); copying && shard < home; ++shard) {
            copying = copier.copy_to(header) && copier.end_shard(shard_first, in_shard) && copier.begin_shard();
            shard_first += static_cast<int64_t>(in_shard);
            in_shard = 0;
        }
        ++in_shard;
        // The copy stops at a header, never beyond it: the bytes before it belong to the open
        // shard, while a later graph may belong to the next.
        if (copying && header - copier.copied() >= kCopyBlock) copying = copier.copy_to(header);
        if (progress.due())
            progress.update(reading_progress_text(number + 1, reader.bytes_read(), size, progress.elapsed_seconds()));
    }
    progress.clear();
    if (!copying) {
        copier.discard();
        return false;
    }
    // The loop ends alike at the end of the file and at text the reader cannot take; only here are
    // the two told apart.
    std::string stop = read_stop_problem(reader, source);
    if (!stop.empty()) {
        report.problem(source, stop + "; no shard was written");
        copier.discard();
        return false;
    }
    if (!undeclared.check(source, strict, report, "no shard was written")) {
        copier.discard();
        return false;
    }
    // The last graph's shard takes everything up to the end of the source. A source without graphs
    // ends up whole in shard 0.
    bool written = copier.copy_to(size) && copier.end_shard(shard_first, in_shard);
    // Shards past the last graph's are empty.
    for (++shard; written && shard < rule.shards; ++shard)
        written = copier.begin_shard() && copier.end_shard(shard_first + static_cast<int64_t>(in_shard), 0);
    FileStamp after;
    // Reader and copier read the source separately, so a change in between could leave cuts that
    // do not fit the copied bytes.
    if (written && (!stamp_of_any(source, after) || after != before)) {
        report.problem(source, "changed while it was being sharded; no shard was kept");
        written = false;
    }
    if (!written) {
        copier.discard();
        return false;
    }
    // Handed over only on success; after a failure the caller's vector is as it was.
    shards = std::move(copier.shards());
    return true;
}

}  // namespace omvik
