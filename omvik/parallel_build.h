#pragma once
// The index build of omvik with several threads: the graphs are cut into
// contiguous ranges of about equal bytes, each thread reads and walks its
// range into a tree of its own with labels of its own, and the trees are
// merged while the index is written. The file is byte for byte the one the
// single-threaded build writes.

#include <cstdint>
#include <memory>
#include <string>

#include "cli/problem.h"
#include "undeclared_edges.h"

namespace omvik {

class ProgressLine;

class ParallelBuild {
public:
    ParallelBuild();
    // Releases the threads' trees, each in a thread of its own.
    ~ParallelBuild();
    ParallelBuild(const ParallelBuild&) = delete;
    ParallelBuild& operator=(const ParallelBuild&) = delete;

    // Reads and walks every graph of the open-able database `db` with up to
    // `threads` threads, drawing `progress`. False when the threads do not
    // take it: fewer than two graphs, or reading that does not end cleanly
    // (the single-threaded build then runs and says what is wrong). True
    // otherwise; `problem` then says whether memory ran out.
    bool read(const std::string& db, unsigned threads, ProgressLine& progress);

    // Writes the merged index as `index_file` through an unnamed temporary;
    // no problem, or what went wrong. Call once, after a read without problem.
    Problem write(const std::string& index_file);

    Problem problem;          // out of memory while reading
    uint64_t graphs = 0;      // graphs read
    uint64_t labels = 0;      // distinct labels
    uint64_t paths = 0;       // tree nodes below the root, once written
    UndeclaredEdges undeclared;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace omvik
