/*
 * Gives a query a database part whose index is fresh, or reports why it cannot and returns null.
 * An index in another state is rebuilt only when the options ask for it, then loaded and judged
 * again, so a build that leaves no fresh index is reported too. Queries read with one label map
 * are then translated into the part's own label ids.
 */
#include "database_part.h"

#include "commands.h"
#include "index_state.h"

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
    // Reached only by a value outside the enumerators.
    return "missing";
}

}  // namespace

std::unique_ptr<DatabasePart> open_database_part(const std::string& db_file, const QueryOptions& options,
                                                 const Reporter& report) {
    auto part = std::make_unique<DatabasePart>();
    part->db_file = db_file;
    IndexState state = load_index(db_file, part->index, part->labels, part->tree);
    if (state.kind == IndexState::Kind::fresh) return part;
    if (!options.build) {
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
    // Starts from an empty part, so that nothing the first load put into index, labels or tree
    // carries over.
    part = std::make_unique<DatabasePart>();
    part->db_file = db_file;
    state = load_index(db_file, part->index, part->labels, part->tree);
    if (state.kind == IndexState::Kind::fresh) return part;
    report.problem(db_file + ".index", "the index just built is " + describe(state));
    return nullptr;
}

// Goes from id to text to id: if "C" is 0 in read_with and 5 in the part, a node labelled 0
// becomes 5. The ids in read_with must run from 0 to its size less one, since they index texts.
// relabelled[i] belongs to queries[i].
void relabel_queries(const std::vector<QueryGraph>& queries, const LabelMap& read_with, DatabasePart& part) {
    std::vector<const std::string*> texts(read_with.ids.size());
    for (const auto& [text, id] : read_with.ids) texts[static_cast<std::size_t>(id)] = &text;
    part.relabelled.clear();
    for (const QueryGraph& query : queries) {
        // Labels are rewritten in a copy, so the query keeps its read_with ids and can be
        // relabelled for another part.
        auto graph = std::make_unique<MstlGraph>(*query.graph);
        for (auto& entry : graph->nodes) {
            int& label = entry.second.label;
            // A node an edge created has no label in any part.
            if (label >= 0) label = part.labels.getLabel(std::string_view(*texts[static_cast<std::size_t>(label)]));
        }
        part.relabelled.push_back(std::move(graph));
    }
}

}  // namespace omvik
