#include "omvik/query/database_part.h"

#include <atomic>
#include <map>
#include <string_view>
#include <utility>

#include "engine/io/folder_lock.h"
#include "engine/io/mapping_guard.h"
#include "engine/query/edge_triples.h"
#include "engine/query/index_sidecar.h"
#include "engine/query/index_state.h"
#include "omvik/build/database_build.h"
#include "omvik/options.h"

namespace omvik {

namespace {

std::string describe(const IndexState& state) {
    switch (state.kind) {
        case IndexState::Kind::missing: return "missing (" + state.reason + ")";
        case IndexState::Kind::damaged: return "damaged: " + state.reason;
        case IndexState::Kind::unreadable: return "cannot be read (" + state.reason + ")";
        case IndexState::Kind::stale: return "older than its database";
        case IndexState::Kind::fresh: return "fresh";
    }
    return "missing";
}

// Which file a part is refused for, and why.
struct Refusal {
    std::string file, what;
    bool rebuild_helps = true;
};

// The file beside the index open on `fd` (else missing, or unreadable as
// `failure` says), its mapping guarded from the start, read by `decode`.
template <class Decode>
SidecarRead read_beside(const FileDescriptor& fd, const InputFailure& failure, const std::string& path,
                        const char* changed, Decode decode) {
    if (!fd.is_open())
        return failure.kind == InputFailure::Kind::unreadable ? SidecarRead{SidecarOutcome::cannot_read, {failure.detail, {}}}
                                                              : SidecarRead{SidecarOutcome::missing, {}};
    MappedFile file;
    const MappedFile::Opened mapped = file.map(fd.get(), false);
    if (mapped.outcome != MappedFile::Outcome::mapped) return {SidecarOutcome::cannot_read, mapped.problem};
    guard_mapping(file.data(), file.size(), path, changed);
    return decode(std::move(file));
}

SidecarRead read_sidecar(const FileDescriptor& fd, const InputFailure& failure, const std::string& path,
                         IndexSidecar& sidecar) {
    return read_beside(fd, failure, path, "the index's sidecar changed under the query",
                       [&](MappedFile file) { return read_index_sidecar(std::move(file), sidecar); });
}

// The part's edge-triple counts, where they stand beside its index: false,
// `refusal` saying why, when they are unreadable, damaged or stale.
bool read_triples(const FileDescriptor& fd, const InputFailure& failure, DatabasePart& part, Refusal& refusal) {
    const std::string path = edge_triples_file(part.db_file);
    const SidecarRead read = read_beside(fd, failure, path, "the index's edge-triple counts changed under the query",
                                         [&](MappedFile file) { return part.triples.read(std::move(file)); });
    const std::string counts_are = "the index's edge-triple counts are ";
    switch (read.outcome) {
        case SidecarOutcome::missing: return true;
        case SidecarOutcome::cannot_read:
            refusal = {path, counts_are + "cannot be read (" + read.problem.text() + ")"};
            return false;
        case SidecarOutcome::damaged: refusal = {path, counts_are + "damaged: " + read.problem.text()}; return false;
        case SidecarOutcome::loaded: break;
    }
    if (stamp_matches(part.files.database_stamp, part.triples.database())) return true;
    refusal = {path, counts_are + "stale: the database changed after they were written"};
    return false;
}

// A new part with `db_file` and its index opened once, the index loaded
// through its sidecar where one stands beside it; `state` says how the index
// stands. Null when the part cannot be had, `refusal` saying why.
std::unique_ptr<DatabasePart> load_part(const std::string& db_file, IndexState& state, bool& had_sidecar,
                                        Refusal& refusal) {
    auto part = std::make_unique<DatabasePart>();
    part->db_file = db_file;
    IndexFiles& files = part->files;
    InputFailure failure;
    FileDescriptor sidecar_fd, triples_fd;
    InputFailure triples_failure;
    {
        // A build puts the files beside its index and the index in place
        // while it holds the lock exclusively: these are of one build.
        const FolderLock opening(db_file, FolderLock::Kind::shared);
        if (!files.open(db_file)) {
            refusal = {db_file, files.database_failure.detail, false};
            return nullptr;
        }
        sidecar_fd = FileDescriptor(open_regular_file(sidecar_file(db_file), failure));
        triples_fd = FileDescriptor(open_regular_file(edge_triples_file(db_file), triples_failure));
    }
    // Without an index there is nothing to filter with: the index's own
    // state says what is wrong.
    if (files.index.is_open() && !read_triples(triples_fd, triples_failure, *part, refusal)) return nullptr;
    IndexSidecar sidecar;
    const SidecarRead read = read_sidecar(sidecar_fd, failure, sidecar_file(db_file), sidecar);
    had_sidecar = read.outcome != SidecarOutcome::missing;
    const std::string sidecar_is = "the index's sidecar is ";
    switch (read.outcome) {
        case SidecarOutcome::missing: break;
        case SidecarOutcome::cannot_read:
            refusal = {sidecar_file(db_file), sidecar_is + "cannot be read (" + read.problem.text() + ")"};
            return nullptr;
        case SidecarOutcome::damaged:
            refusal = {sidecar_file(db_file), sidecar_is + "damaged: " + read.problem.text()};
            return nullptr;
        case SidecarOutcome::loaded:
            // Without an index there is nothing to be stale against: the
            // index's own state says what is wrong.
            if (!files.index.is_open()) break;
            if (!stamp_matches(files.database_stamp, sidecar.database) || !describes_index(sidecar, files.index_stamp)) {
                refusal = {sidecar_file(db_file),
                           sidecar_is + "stale: the database or its index changed after it was written"};
                return nullptr;
            }
            state = load_index(files, part->index, part->labels, part->tree, &sidecar.records);
            part->offsets = std::move(sidecar.graph_offsets);
            return part;
    }
    state = load_index(files, part->index, part->labels, part->tree);
    return part;
}

}  // namespace

std::unique_ptr<DatabasePart> open_database_part(const std::string& db_file, const QueryOptions& options,
                                                 const Reporter& report) {
    IndexState state;
    bool had_sidecar = false;
    Refusal refusal;
    std::unique_ptr<DatabasePart> part = load_part(db_file, state, had_sidecar, refusal);
    if (!part && !refusal.rebuild_helps) {
        report.problem(refusal.file, refusal.what);
        return nullptr;
    }
    if (part && state.kind == IndexState::Kind::fresh) {
        // Said once for the whole command, however many databases it opens.
        static std::atomic<bool> hinted{false};
        if (!had_sidecar && !options.progress.quiet && !hinted.exchange(true))
            report.problem(db_file + ".index", "built without its sidecar " + sidecar_file(db_file) + "; `omvik build " +
                                                   db_file + "` makes queries faster");
        return part;
    }
    if (!options.build) {
        if (!part)
            report.problem(refusal.file, refusal.what + "; run `omvik build " + db_file + "` (or add --build)");
        else
            report.problem(db_file + ".index",
                           "the index is " + describe(state) + "; run `omvik build " + db_file + "` (or add --build)");
        return nullptr;
    }
    BuildOptions build;
    build.db = db_file;
    build.strict = options.strict;
    build.progress = options.progress;
    build.threads = options.threads;
    if (!build_database_index(build, report, false)) return nullptr;
    part = load_part(db_file, state, had_sidecar, refusal);
    if (part && state.kind == IndexState::Kind::fresh) return part;
    if (!part)
        report.problem(refusal.file, "just built: " + refusal.what);
    else
        report.problem(db_file + ".index", "the index just built is " + describe(state));
    return nullptr;
}

void leave_to_exit(std::vector<std::unique_ptr<DatabasePart>> parts) {
    // Reached from a static, so that nothing reads as leaked.
    static auto* left = new std::vector<std::unique_ptr<DatabasePart>>();
    *left = std::move(parts);
}

PartQueries relabel_queries(const std::vector<QueryGraph>& queries, const LabelMap& read_with, const DatabasePart& part) {
    const std::vector<const std::string*> texts = texts_by_id(read_with);
    // Numbered as the part's dictionary would number them, without adding
    // them to it: other answers read it meanwhile.
    std::map<std::string_view, int> unseen;
    const auto id_of = [&](const std::string& text) {
        const auto found = part.labels.ids.find(text);
        if (found != part.labels.ids.end()) return found->second;
        return unseen.emplace(text, static_cast<int>(part.labels.ids.size() + unseen.size())).first->second;
    };
    PartQueries relabelled;
    for (const QueryGraph& query : queries) {
        auto graph = std::make_unique<MstlGraph>(*query.graph);
        for (auto& entry : graph->nodes) {
            int& label = entry.second.label;
            // A node an edge created has no label in any part.
            if (label >= 0) label = id_of(*texts[static_cast<std::size_t>(label)]);
        }
        LabelSets sets;
        for (const NodeLabelPattern& pattern : query.label_patterns) {
            std::vector<int32_t> accepted = accepted_labels(pattern, part.labels);
            int& label = graph->nodes.at(pattern.node).label;
            if (accepted.size() == 1) label = accepted[0];
            if (accepted.size() > 1) label = sets.label_of(std::move(accepted));
        }
        relabelled.relabelled.push_back(std::move(graph));
        relabelled.label_sets.push_back(std::move(sets));
    }
    return relabelled;
}

}  // namespace omvik
