#pragma once
// The index build of omvik with several threads: while one thread scans the
// file for where its graphs begin, the graphs are handed out in chunks of
// about equal bytes, in file order; each thread reads and walks each chunk
// it takes into a tree of its own, frozen once the chunk is read, with labels
// of its own, and the trees are merged while the index is written, again by
// several threads. The file is
// byte for byte the one the single-threaded build writes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/indexing/record_places.h"
#include "engine/io/problem.h"
#include "engine/io/replacing_file.h"
#include "omvik/output/undeclared_edges.h"

namespace omvik {

class ProgressLine;

class ParallelBuild {
public:
    ParallelBuild();
    ~ParallelBuild();
    ParallelBuild(const ParallelBuild&) = delete;
    ParallelBuild& operator=(const ParallelBuild&) = delete;

    // Reads and walks every graph of the database open on `db_fd` with up
    // to `threads` threads, each reading the descriptor at a position of its
    // own, drawing `progress`. False when the threads do not
    // take it: fewer than two graphs, or reading that does not end cleanly
    // (the single-threaded build then runs and says what is wrong). True
    // otherwise; `problem` then says whether memory ran out.
    bool read(int db_fd, unsigned threads, ProgressLine& progress);

    // Writes the merged index as `index_file` through an unnamed temporary,
    // with as many threads as read it (`options` say how it is replaced),
    // and notes where each record went; no problem, or what went wrong. Call
    // once, after a read without problem.
    Problem write(const std::string& index_file, ReplaceOptions options = ReplaceOptions());

    Problem problem;          // out of memory while reading
    uint64_t graphs = 0;      // graphs read
    uint64_t labels = 0;      // distinct labels
    uint64_t paths = 0;       // tree nodes below the root, once written
    UndeclaredEdges undeclared;
    std::vector<uint64_t> graph_offsets;  // where each graph begins, once read
    std::vector<IndexRecord> records;     // every record's place, once written

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace omvik
