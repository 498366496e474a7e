// Figures the benchmarks need that the programs do not print:
//   bench_stats walks <index>          walks counted in a console index, and its size
//   bench_stats candidates <db> <query> candidates the index filter leaves for a query

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/paths/index_streams.h"
#include "engine/query/candidate_search.h"
#include "engine/query/mapped_index.h"

namespace {

// Visits a node and its whole subtree before its next sibling. Recursion goes only downwards while
// siblings are looped over, so stack use follows the depth of the tree and not its width. The
// totals are added to, never reset, so the caller must start them at zero.
void sum(const OCPTreeNode& node, uint64_t& walks, uint64_t& nodes, uint64_t& entries) {
    ++nodes;
    entries += node.graphs_infos.size();
    // A node with two entries counted 3 and 5 adds 2 to `entries` and 8 to `walks`.
    for (std::size_t i = 0; i < node.graphs_infos.size(); ++i) walks += node.graphs_infos.count(i);
    for (const OCPTreeNode* child = node.first_child; child; child = child->next_sibling) sum(*child, walks, nodes, entries);
}

int walks(const char* index_file) {
    std::ifstream in(index_file, std::ios::binary);
    LabelMap labels;
    OCPTree tree;
    // The index works on these two objects, so reading it below is what fills the tree and the
    // labels reported.
    OMVKIndex index(labels, tree);
    in >> index;
    uint64_t walk_count = 0, nodes = 0, entries = 0;
    sum(*tree.root, walk_count, nodes, entries);
    std::printf("walks\t%llu\ntree_nodes\t%llu\nentries\t%llu\nlabels\t%zu\n", static_cast<unsigned long long>(walk_count),
                static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(entries), labels.ids.size());
    return 0;
}

// Loading must come first: the query is then read through the same label map, so that its labels
// get the numbers the database's have.
int candidates(const std::string& db_file, const char* query_file) {
    omvik::MappedIndex index;
    LabelMap labels;
    OCPTree database;
    // The index is looked for beside the database: "a.txt" gives "a.txt.index".
    omvik::MappedIndex::Loaded loaded = index.load(db_file + ".index", labels, database);
    if (loaded.outcome != omvik::MappedIndex::Outcome::loaded) {
        std::fprintf(stderr, "cannot load the index: %s\n", loaded.problem.text().c_str());
        return 1;
    }
    std::ifstream query_stream(query_file);
    OCPTree query;
    GraphReader_gff reader(labels, query_stream);
    omvik::build_query_tree(reader, query);
    CandidateSet set = omvik::find_candidates(query, &index, database);
    std::printf("candidates\t%zu\n", set.size());
    return 0;
}

}  // namespace

// Exit status 2 means wrong usage, 1 an index that did not load.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "walks") == 0) return walks(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "candidates") == 0) return candidates(argv[2], argv[3]);
    std::fprintf(stderr, "usage: bench_stats walks <index> | bench_stats candidates <db> <query>\n");
    return 2;
}
