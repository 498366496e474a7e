/*
 * Counts what a database holds by reading its graphs one at a time, and words the edge-label
 * totals. add_contents adds to the totals it is given, so one DatabaseContents can run through
 * several databases; graphs read before a stop stay counted even when a problem is returned.
 */
#include "omvik/query/database_contents.h"

#include <fstream>

#include "engine/io/input_file.h"
#include "omvik/output/human_numbers.h"
#include "omvik/output/reading_problems.h"

namespace omvik {

std::string add_contents(const std::string& db, DatabaseContents& contents, LabelMap& labels) {
    std::ifstream in;
    InputFailure failure;
    if (!open_regular_input(db, in, failure)) return failure.detail;
    GraphReader_gff reader(labels, in);
    reader.learn_edge_labels(contents.edge_labels);
    for (;;) {
        MstlGraph graph(reader.next_graph);
        if (!reader.readGraph(&graph)) break;
        contents.labelled_edges += reader.edge_labels().size();
        // In the edge loop below, edge 2-5 counts at node 2, where 5 >= 2, and is skipped at node
        // 5; a self-loop 3-3 counts once, since lower_bound includes the node's own number.
        contents.nodes += graph.nodes.size();
        // Every edge is held in both directions: count each pair once.
        for (const auto& [number, node] : graph.nodes)
            for (auto it = node.out_neigh.lower_bound(number); it != node.out_neigh.end(); ++it) ++contents.edges;
    }
    contents.graphs += static_cast<uint64_t>(reader.next_graph);
    return read_stop_problem(reader, db);
}

std::string edge_label_text(const DatabaseContents& contents) {
    if (contents.labelled_edges == 0) return {};
    return ", " + counted(contents.labelled_edges, "labelled edge", "labelled edges") + ", " +
           counted(contents.edge_labels.size(), "edge label", "edge labels");
}

std::string edge_label_fields(const DatabaseContents& contents) {
    if (contents.labelled_edges == 0) return {};
    return ",\"labelled_edges\":" + std::to_string(contents.labelled_edges) +
           ",\"edge_labels\":" + std::to_string(contents.edge_labels.size());
}

}  // namespace omvik
