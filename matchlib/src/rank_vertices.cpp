#include "rank_vertices.h"

#include <algorithm>
#include <cstddef>

namespace {

struct NodeInfo {
    node_id id;
    node_id in;   // in-degree, then the total degree
    node_id out;  // out-degree, then how many nodes share the degree pair
};

int compare(node_id a, node_id b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Groups equal degree pairs: by out-degree, then in-degree.
int nodeInfoComp1(const void* pa, const void* pb) {
    const NodeInfo* a = static_cast<const NodeInfo*>(pa);
    const NodeInfo* b = static_cast<const NodeInfo*>(pb);
    int c = compare(a->out, b->out);
    return c != 0 ? c : compare(a->in, b->in);
}

// Isolated nodes last, then the rarest degree pair, then the lowest total
// degree.
int nodeInfoComp2(const void* pa, const void* pb) {
    const NodeInfo* a = static_cast<const NodeInfo*>(pa);
    const NodeInfo* b = static_cast<const NodeInfo*>(pb);
    if ((a->in == 0) != (b->in == 0))
        return a->in != 0 ? -1 : 1;
    int c = compare(a->out, b->out);
    return c != 0 ? c : compare(a->in, b->in);
}

// A stable sort keeps the order of equal entries the same on every platform.
void stable_sort_by(NodeInfo* first, NodeInfo* last, int (*comp)(const void*, const void*)) {
    std::stable_sort(first, last,
                     [comp](const NodeInfo& a, const NodeInfo& b) { return comp(&a, &b) < 0; });
}

}  // namespace

node_id* RankVerticesByFrequency(Graph* g) {
    int n = g->NodeCount();
    NodeInfo* vect = new NodeInfo[static_cast<std::size_t>(n)];
    for (int i = 0; i < n; i++) {
        node_id node = static_cast<node_id>(i);
        vect[i].id = node;
        vect[i].in = static_cast<node_id>(g->InEdgeCount(node));
        vect[i].out = static_cast<node_id>(g->OutEdgeCount(node));
    }
    stable_sort_by(vect, vect + n, nodeInfoComp1);

    for (int j = 0; j < n;) {
        int run = 1;
        while (j + run < n && nodeInfoComp1(&vect[j + run], &vect[j]) == 0)
            run++;
        for (int k = j; k < j + run; k++) {
            vect[k].in = static_cast<node_id>(vect[k].in + vect[k].out);
            vect[k].out = static_cast<node_id>(run);
        }
        j += run;
    }
    stable_sort_by(vect, vect + n, nodeInfoComp2);

    node_id* nodes = new node_id[static_cast<std::size_t>(n)];
    for (int k = 0; k < n; k++)
        nodes[k] = vect[k].id;
    delete[] vect;
    return nodes;
}
