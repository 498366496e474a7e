/*
 * Converts between a word stream and a graph: the constructor inserts all nodes, then each node's
 * edges, through the inherited editing calls, and write emits the same layout from a finished
 * graph.
 */
#include "binary_graph_loader.h"

unsigned int BinaryGraphLoader::readWord(std::istream& in) {
    // At end of stream get() returns -1, which the mask turns into 0xFF. Separate statements fix
    // the order of the two reads.
    unsigned int low = static_cast<unsigned int>(in.get()) & 0xFF;
    unsigned int high = static_cast<unsigned int>(in.get()) & 0xFF;
    // Bytes 0x34, 0x12 give 0x1234.
    return low + 256 * high;
}

void BinaryGraphLoader::writeWord(std::ostream& out, unsigned int w) {
    out.put(static_cast<char>(w & 0xFF));
    out.put(static_cast<char>((w >> 8) & 0xFF));
}

BinaryGraphLoader::BinaryGraphLoader(std::istream& in) {
    unsigned int node_count = readWord(in);
    // A word is at most 65535, so the count stays within InsertNode's limit.
    for (unsigned int i = 0; i < node_count; i++)
        InsertNode(nullptr);
    for (unsigned int i = 0; i < node_count; i++) {
        node_id source = static_cast<node_id>(i);
        unsigned int edge_count = readWord(in);
        for (unsigned int k = 0; k < edge_count; k++)
            InsertEdge(source, static_cast<node_id>(readWord(in)), nullptr);
    }

    // Checked only now, so that a stream ending early fails on its repeated
    // 0xFFFF targets first.
    for (nNode* node = nodes; node != nullptr; node = node->next)
        for (eNode* edge = node->edges; edge != nullptr; edge = edge->next)
            if (edge->to >= count)
                error("BinaryGraphLoader: edge %d -> %d leads to no node of the %d nodes",
                      node->id, edge->to, count);
}

void BinaryGraphLoader::write(std::ostream& out, ARGraph_impl& g) {
    int n = g.NodeCount();
    // Node counts up to 65535 and degrees up to 32767 fit one word, so writeWord drops no bits.
    writeWord(out, static_cast<unsigned int>(n));
    for (int i = 0; i < n; i++) {
        node_id node = static_cast<node_id>(i);
        int degree = g.OutEdgeCount(node);
        writeWord(out, static_cast<unsigned int>(degree));
        for (int k = 0; k < degree; k++)
            writeWord(out, g.GetOutEdge(node, k));
    }
}
