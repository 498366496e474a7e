#pragma once
// A database the queries of a command run over: a whole database, or one
// shard of a collection cut into consecutive ranges of graphs. Each part has
// its own index and label ids; its graphs are numbered on from
// `first_graph` in the output.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/paths/ocp_tree.h"
#include "engine/query/edge_triples.h"
#include "engine/query/graph_places.h"
#include "engine/query/index_state.h"
#include "engine/query/label_sets.h"
#include "engine/query/mapped_index.h"
#include "engine/reader/label_map.h"
#include "omvik/query/query_files.h"

namespace omvik {

struct DatabasePart {
    std::string db_file;
    // The database and its index as opened for this part: every thread reads
    // the graphs through `files.database`, never by name again.
    IndexFiles files;
    int64_t first_graph = 0;
    LabelMap labels;
    MappedIndex index;
    OCPTree tree;
    // Where each graph begins, when known before the search; otherwise found
    // by one scan once several threads share the part's candidates.
    GraphPlaces offsets;
    // How often each graph holds each kind of labelled edge, where the
    // database has edge labels and its build counted them; else not loaded.
    EdgeTriples triples;
    // Held while a query's candidates are found: the filter grows `tree`
    // and reads `index` and `triples` as it needs them, which answers side
    // by side must not do at once.
    std::mutex filtering;
};

// `db_file` with its index loaded fresh, or built first when `options` ask
// for it (--build). Null after a failure, which has been said.
struct QueryOptions;
class Reporter;
std::unique_ptr<DatabasePart> open_database_part(const std::string& db_file, const QueryOptions& options,
                                                 const Reporter& report);

// Keeps `parts` until the process ends, which unmaps and frees them at once,
// rather than one by one just before it does. Parts left before are freed
// now: a process that answers again and again holds one command's parts.
void leave_to_exit(std::vector<std::unique_ptr<DatabasePart>> parts);

// The queries of one answer as one part's search needs them: in the part's
// label ids, when they were read with another part's labels or have label
// patterns; empty when the part searches them as read. Each answer holds
// its own, so that answers over the same parts run side by side.
struct PartQueries {
    std::vector<std::unique_ptr<MstlGraph>> relabelled;
    // Beside each of `relabelled`: the label sets its patterns resolved to
    // in the part's dictionary, which its set nodes are labelled by.
    std::vector<LabelSets> label_sets;

    // Query `number` of `queries` as the part's search needs it.
    MstlGraph& query(const std::vector<QueryGraph>& queries, std::size_t number) const {
        return relabelled.empty() ? *queries[number].graph : *relabelled[number];
    }
    // The label sets of that graph; null when it has none.
    const LabelSets* query_label_sets(std::size_t number) const {
        return label_sets.empty() || label_sets[number].empty() ? nullptr : &label_sets[number];
    }
};

// The queries read with the label ids of `read_with`, in the ids of `part`,
// which it leaves as it is: a label `part` has not seen gets an id beyond
// its own and finds nothing. A node with a label pattern is labelled by the
// set of the part's labels it accepts when they are more than one, by that
// label when one, else by its own label. Needed for every part but the one
// the queries were read with, and for that one too when any query has a
// label pattern (any_label_patterns).
PartQueries relabel_queries(const std::vector<QueryGraph>& queries, const LabelMap& read_with, const DatabasePart& part);

}  // namespace omvik
