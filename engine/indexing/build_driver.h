#pragma once
// Indexing driver: reads every graph a reader delivers, numbers them from 0
// and runs the path visitor from each of their nodes.

#include <cstdint>
#include <memory>

#include "engine/reader/graph_reader.h"
#include "engine/reader/mstl_graph.h"

template <class Tree, class Visitor>
class BasicBuildManager {
public:
    Tree& tree;
    GraphReader& reader;
    Visitor& visitor;
    unsigned long depth;
    int32_t graph_no = 0;

    BasicBuildManager(Tree& path_tree, GraphReader& graph_reader, Visitor& path_visitor, unsigned long path_limit)
        : tree(path_tree), reader(graph_reader), visitor(path_visitor), depth(path_limit) {
        visitor.listener->tree = &tree;
    }

    // Indexes graphs until the reader delivers no more; the first graph it
    // cannot read ends the run.
    void run() {
        run([](int32_t) {});
    }

    // The same, calling `indexed(graph_no)` after each graph, for progress.
    template <class Indexed>
    void run(Indexed indexed) {
        auto graph = std::make_unique<MstlGraph>(graph_no);
        while (reader.readGraph(graph.get())) {
            visitor.listener->graph_no = graph_no;
            visitor.run_all(*graph, depth);
            indexed(graph_no);
            ++graph_no;
            graph = std::make_unique<MstlGraph>(graph_no);
        }
    }
};
