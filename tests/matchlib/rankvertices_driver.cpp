// Links against the rankvertices object module: ranks the nodes of a small
// graph and prints the order.
#include <cstdio>

#include "argedit.h"
#include "argraph.h"
#include "rank_vertices.h"

int main() {
    ARGEdit ed;
    for (int i = 0; i < 5; i++)
        ed.InsertNode(nullptr);
    const int edges[][2] = {{0, 1}, {0, 2}, {0, 3}, {3, 4}};
    for (const auto& e : edges) {
        ed.InsertEdge(static_cast<node_id>(e[0]), static_cast<node_id>(e[1]), nullptr);
        ed.InsertEdge(static_cast<node_id>(e[1]), static_cast<node_id>(e[0]), nullptr);
    }
    ARGraph_impl g(&ed);
    node_id* order = RankVerticesByFrequency(&g);
    std::printf("order:");
    for (int i = 0; i < g.NodeCount(); i++)
        std::printf(" %d", order[i]);
    std::printf("\n");
    delete[] order;
    return 0;
}
