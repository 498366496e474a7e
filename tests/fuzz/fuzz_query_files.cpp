// Any bytes as a query file: omvik's reader of query files either reads it
// to its clean end or refuses it with a message, strict or not; a file
// without a graph is refused. Must not
// crash, hang or run into undefined behaviour. What it reads must hold
// together: every edge in both directions between nodes of the graph; a
// strict reading refuses no less than a lenient one and reads the same
// graphs when it accepts; a file given twice is read twice.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "omvik/output/reporter.h"
#include "omvik/query/query_files.h"
#include "tests/fuzz/fuzz_input_file.h"
#include "tests/fuzz/quiet_streams.h"


namespace {


// Labels as an index would have given them, so that query labels meet both
// known and new texts.
LabelMap index_labels() {
    LabelMap labels;
    labels.ids["C"] = 0;
    labels.ids["N"] = 1;
    labels.ids["O"] = 2;
    return labels;
}

bool read(const std::vector<std::string>& files, bool strict, std::vector<omvik::QueryGraph>& queries) {
    LabelMap labels = index_labels();
    QuietStandardStreams quiet;
    return omvik::read_query_files(files, labels, strict, omvik::Reporter(), queries);
}

void check_edges(const MstlGraph& graph) {
    for (const auto& [number, node] : graph.nodes)
        for (int neighbour : node.out_neigh) {
            auto other = graph.nodes.find(neighbour);
            if (other == graph.nodes.end() || !other->second.out_neigh.count(number)) std::abort();
        }
}

bool same_graphs(const std::vector<omvik::QueryGraph>& a, const std::vector<omvik::QueryGraph>& b, std::size_t offset) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        const MstlGraph& x = *a[i].graph;
        const MstlGraph& y = *b[offset + i].graph;
        if (a[i].name != b[offset + i].name || x.nodes.size() != y.nodes.size()) return false;
        for (auto p = x.nodes.begin(), q = y.nodes.begin(); p != x.nodes.end(); ++p, ++q)
            if (p->first != q->first || p->second.label != q->second.label ||
                p->second.out_neigh != q->second.out_neigh)
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;  // longer files only take longer
    const std::string path = write_input_file(data, size);

    std::vector<omvik::QueryGraph> lenient;
    const bool lenient_ok = read({path}, false, lenient);
    if (lenient_ok && lenient.empty()) std::abort();  // a file without a graph is refused
    for (const omvik::QueryGraph& query : lenient) check_edges(*query.graph);

    std::vector<omvik::QueryGraph> strict;
    const bool strict_ok = read({path}, true, strict);
    if (strict_ok && (!lenient_ok || strict.size() != lenient.size() || !same_graphs(lenient, strict, 0))) std::abort();

    std::vector<omvik::QueryGraph> twice;
    const bool twice_ok = read({path, path}, false, twice);
    if (twice_ok != lenient_ok) std::abort();
    if (twice_ok && (twice.size() != 2 * lenient.size() || !same_graphs(lenient, twice, 0) ||
                     !same_graphs(lenient, twice, lenient.size())))
        std::abort();
    return 0;
}
