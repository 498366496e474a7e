// Any bytes as a database: read every graph, index it with both walks,
// skip through it with gotoGraph, and write the index. Must not crash, hang
// or run into undefined behaviour.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "build_manager.h"
#include "graph_visitor.h"
#include "index_file.h"

namespace {

std::string scratch_file() {
    static const std::string path = [] {
        char name[] = "/tmp/omvik-fuzz-reader-XXXXXX";
        int fd = ::mkstemp(name);
        if (fd >= 0) ::close(fd);
        return std::string(name);
    }();
    return path;
}

template <class Listener>
void index_database(const std::string& path, bool literal) {
    std::ifstream in(path);
    LabelMap labels;
    GraphReader_gff reader(labels, in);
    OCPTree tree;
    Listener listener;
    MstlGraphVisitor visitor = literal ? MstlGraphVisitor(static_cast<MstlGPathListener*>(&listener)) : MstlGraphVisitor(&listener);
    BasicBuildManager<OCPTree, MstlGraphVisitor> manager(tree, reader, visitor, 4);
    manager.run();
    std::ostringstream out;
    OMVKIndex index(labels, tree);
    out << index;
}

void skip_through(const std::string& path, int32_t step) {
    std::ifstream in(path);
    LabelMap labels;
    GraphReader_gff reader(labels, in);
    for (int32_t target = 0; target < 64 && reader.gotoGraph(target); target += step) {
        MstlGraph graph(target);
        if (!reader.readGraph(&graph)) break;
        target = reader.next_graph - 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;  // large inputs only slow the walk down
    const std::string path = scratch_file();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    index_database<MstlGAllPathListener>(path, false);
    index_database<MstlGAllPathListener>(path, true);
    index_database<MstlGOnePathListener>(path, true);
    skip_through(path, 1);
    skip_through(path, 2);
    return 0;
}
