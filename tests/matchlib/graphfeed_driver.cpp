// Links against the graphfeed object module: writes a small graph in the
// binary form, prints the bytes, loads them back and prints the edges.
#include <cstdio>
#include <sstream>
#include <string>

#include "argedit.h"
#include "argraph.h"
#include "binary_graph_loader.h"

int main() {
    ARGEdit ed;
    for (int i = 0; i < 3; i++)
        ed.InsertNode(nullptr);
    ed.InsertEdge(0, 2, nullptr);
    ed.InsertEdge(0, 1, nullptr);
    ed.InsertEdge(2, 0, nullptr);
    ARGraph_impl g(&ed);

    std::stringstream stream;
    BinaryGraphLoader::write(stream, g);
    std::string data = stream.str();
    std::printf("bytes:");
    for (char byte : data)
        std::printf(" %02x", static_cast<unsigned char>(byte));
    std::printf("\n");

    BinaryGraphLoader loader(stream);
    ARGraph_impl loaded(&loader);
    std::printf("edges:");
    for (int n = 0; n < loaded.NodeCount(); n++)
        for (int i = 0; i < loaded.OutEdgeCount(static_cast<node_id>(n)); i++)
            std::printf(" %d->%d", n, loaded.GetOutEdge(static_cast<node_id>(n), i));
    std::printf("\n");
    return 0;
}
