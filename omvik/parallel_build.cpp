#include "parallel_build.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "indexing/index_writer.h"
#include "indexing/output_buffer.h"
#include "indexing/path_limit.h"
#include "indexing/replacing_file.h"
#include "paths/counting_listeners.h"
#include "paths/graph_visitor.h"
#include "paths/ocp_tree.h"
#include "progress_line.h"
#include "reader/graph_offsets.h"
#include "reader/label_map.h"

namespace omvik {

namespace {

// One thread's share: graphs [first, end) read from `offset`, with label
// ids of its own; `end` < 0 reads to the end of the data.
struct Range {
    int32_t first = 0;
    int32_t end = 0;
    uint64_t offset = 0;
    LabelMap labels;
    OCPTree tree;
    std::vector<int32_t> global_label;  // by local label id
    UndeclaredEdges undeclared;
    bool clean = false;             // every graph of the range read whole
    int32_t out_of_memory_at = -1;  // the graph being indexed when memory ran out
};

uint64_t size_of(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

// The first graph of each of up to `threads` ranges of about equal bytes,
// each range at least one graph.
std::vector<std::size_t> range_starts(const std::vector<uint64_t>& offsets, uint64_t file_bytes, unsigned threads) {
    const std::size_t graphs = offsets.size();
    const std::size_t count = std::min<std::size_t>(threads, graphs);
    const uint64_t start = offsets.front();
    const uint64_t bytes = std::max(file_bytes, offsets.back() + 1) - start;
    std::vector<std::size_t> starts{0};
    for (std::size_t r = 1; r < count; ++r) {
        const uint64_t target = start + bytes / count * r + bytes % count * r / count;
        auto at = static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), target) - offsets.begin());
        // Room for one graph in every range still to come.
        at = std::min(std::max(at, starts.back() + 1), graphs - (count - r));
        starts.push_back(at);
    }
    return starts;
}

// Reads and walks `range` as index_graphs does, numbering its graphs from
// its first; adds what it read to the shared progress counters.
void index_range(const std::string& db, Range& range, std::atomic<uint64_t>& graphs_done,
                 std::atomic<uint64_t>& bytes_done) {
    int32_t graph_no = range.first;
    try {
        std::ifstream in(db, std::ios::binary);
        auto reader = reader_at(range.labels, in, range.first, range.offset);
        MstlGAllPathListener listener;
        MstlGraphVisitor visitor(&listener);
        visitor.listener->tree = &range.tree;
        uint64_t bytes_seen = 0;
        auto graph = std::make_unique<MstlGraph>(graph_no);
        while ((range.end < 0 || graph_no < range.end) && reader->readGraph(graph.get())) {
            visitor.listener->graph_no = graph_no;
            visitor.run_all(*graph, kPathLimit);
            range.undeclared.after_graph(*reader, graph_no);
            graphs_done.fetch_add(1, std::memory_order_relaxed);
            bytes_done.fetch_add(reader->bytes_read() - bytes_seen, std::memory_order_relaxed);
            bytes_seen = reader->bytes_read();
            ++graph_no;
            graph = std::make_unique<MstlGraph>(graph_no);
        }
        range.clean = reader->cut_short_graph() < 0 &&
                      (range.end < 0 ? reader->ended_cleanly() : graph_no == range.end);
        if (range.end < 0) range.end = graph_no;
    } catch (const std::bad_alloc&) {
        range.out_of_memory_at = graph_no;
    }
}

// One node of a thread's tree with its label as a global id; a merged
// node is a run of them with one label, in thread order.
struct Part {
    int32_t label;
    uint32_t range;
    const OCPTreeNode* node;
};

}  // namespace

struct ParallelBuild::Parts {
    std::vector<Range> ranges;
    LabelMap labels;  // global ids: first appearance over the whole file

    // A node made for an edge to an undeclared node carries a negative
    // label, the same in every range.
    int32_t global_label(std::size_t range, int32_t label) const {
        return label < 0 ? label : ranges[range].global_label[static_cast<std::size_t>(label)];
    }

    // Writes the merged node made of [first, last), then the merged nodes
    // below it in pre-order; returns the merged nodes written below it.
    // `below[d]` is the scratch list of the children at depth d, reused from
    // node to node. Recursion is as deep as the paths, which kPathLimit bounds.
    uint64_t write_merged(OutputBuffer& out, const Part* first, const Part* last, std::vector<std::vector<Part>>& below,
                          std::size_t depth) const {
        if (below.size() <= depth) below.resize(depth + 1);
        std::vector<Part>& children = below[depth];
        children.clear();
        uint64_t entries = 0;
        for (const Part* part = first; part != last; ++part) {
            entries += part->node->graphs_infos.size();
            for (const OCPTreeNode* child = part->node->first_child; child; child = child->next_sibling)
                children.push_back({global_label(part->range, child->label), part->range, child});
        }
        // Within a label the parts stay in thread order, so that the graph
        // numbers of the merged entries ascend.
        std::sort(children.begin(), children.end(), [](const Part& a, const Part& b) {
            return a.label != b.label ? a.label < b.label : a.range < b.range;
        });
        uint64_t groups = 0;
        for (std::size_t i = 0; i < children.size(); ++i) groups += i == 0 || children[i].label != children[i - 1].label;

        out.put_u32(static_cast<uint32_t>(first->label));
        out.put_u64(groups);
        out.put_u64(entries);
        for (const Part* part = first; part != last; ++part) {
            const OCPTNGraphsInfos& infos = part->node->graphs_infos;
            for (std::size_t i = 0; i < infos.size(); ++i) {
                out.put_u32(static_cast<uint32_t>(infos.graph(i)));
                out.put_u64(infos.count(i));
            }
        }

        uint64_t written = groups;
        // The deeper levels fill lists of their own and may grow `below`,
        // which moves this list but not its elements: it is looked up afresh.
        for (std::size_t i = 0; i < below[depth].size();) {
            const std::vector<Part>& list = below[depth];
            std::size_t j = i + 1;
            while (j < list.size() && list[j].label == list[i].label) ++j;
            written += write_merged(out, list.data() + i, list.data() + j, below, depth + 1);
            i = j;
        }
        return written;
    }
};

ParallelBuild::ParallelBuild() = default;

ParallelBuild::~ParallelBuild() {
    if (!parts_) return;
    // Releasing millions of nodes takes about as long as making them.
    std::vector<std::thread> releasing;
    try {
        for (Range& range : parts_->ranges) releasing.emplace_back([&range] {
            delete_subtree(range.tree.root);
            range.tree.root = nullptr;
        });
    } catch (const std::system_error&) {
        // Fewer threads: the rest are released below, in this one.
    }
    for (std::thread& thread : releasing) thread.join();
}

bool ParallelBuild::read(const std::string& db, unsigned threads, ProgressLine& progress) {
    std::vector<uint64_t> offsets;
    {
        std::ifstream in(db, std::ios::binary);
        offsets = graph_offsets(in);
    }
    if (threads < 2 || offsets.size() < 2) return false;
    const uint64_t file_bytes = size_of(db);
    const std::vector<std::size_t> starts = range_starts(offsets, file_bytes, threads);

    parts_ = std::make_unique<Parts>();
    std::vector<Range>& ranges = parts_->ranges;
    ranges = std::vector<Range>(starts.size());
    for (std::size_t r = 0; r < starts.size(); ++r) {
        ranges[r].first = static_cast<int32_t>(starts[r]);
        ranges[r].offset = offsets[starts[r]];
        // The last range reads on to the end of the data, so that a reader
        // that stops short of it is seen.
        ranges[r].end = r + 1 < starts.size() ? static_cast<int32_t>(starts[r + 1]) : -1;
    }

    std::atomic<uint64_t> graphs_done{0}, bytes_done{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t running = ranges.size();
    std::vector<std::thread> workers;
    try {
        for (Range& range : ranges)
            workers.emplace_back([&, range_ptr = &range] {
                index_range(db, *range_ptr, graphs_done, bytes_done);
                std::lock_guard<std::mutex> lock(mutex);
                --running;
                finished.notify_one();
            });
    } catch (const std::system_error&) {
        // No thread to spare: the ranges not started are read here in turn.
        for (std::size_t r = workers.size(); r < ranges.size(); ++r) {
            index_range(db, ranges[r], graphs_done, bytes_done);
            std::lock_guard<std::mutex> lock(mutex);
            --running;
        }
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0) {
            finished.wait_for(lock, std::chrono::milliseconds(100));
            if (progress.due())
                progress.update(progress_text(graphs_done.load(), bytes_done.load() + offsets.front(), file_bytes, 0, 0,
                                              progress.elapsed_seconds()));
        }
    }
    for (std::thread& worker : workers) worker.join();
    progress.clear();

    const Range* starved = nullptr;
    for (const Range& range : ranges)
        if (range.out_of_memory_at >= 0 && (!starved || range.out_of_memory_at < starved->out_of_memory_at))
            starved = &range;
    if (starved) {
        uint64_t nodes = 0;
        for (const Range& range : ranges) nodes += count_nodes_below(range.tree.root);
        problem = {"out of memory indexing graph " + std::to_string(starved->out_of_memory_at) + " after " +
                       (nodes >= 1000000 ? std::to_string(nodes / 1000000) + " M tree nodes"
                                         : std::to_string(nodes) + " tree nodes"),
                   {}};
        return true;
    }
    for (const Range& range : ranges)
        if (!range.clean) return false;

    try {
        // Global ids in order of first appearance: range by range, each in
        // the order its own ids were handed out.
        for (Range& range : ranges) {
            std::vector<std::string_view> by_id(range.labels.ids.size());
            for (const auto& [text, id] : range.labels.ids) by_id[static_cast<std::size_t>(id)] = text;
            range.global_label.reserve(by_id.size());
            for (std::string_view text : by_id) range.global_label.push_back(parts_->labels.getLabel(text));
            // The local dictionary is no longer needed.
            range.labels.ids.clear();
        }
    } catch (const std::bad_alloc&) {
        problem = {"out of memory merging the labels", {}};
        return true;
    }
    for (const Range& range : ranges) undeclared.add_later(range.undeclared);
    graphs = static_cast<uint64_t>(ranges.back().end);
    labels = parts_->labels.ids.size();
    return true;
}

Problem ParallelBuild::write(const std::string& index_file) {
    const Parts& parts = *parts_;
    try {
        return write_replacing(index_file, [&](OutputBuffer& out) {
            write_dictionary(out, parts.labels);
            out.put_u64(parts.ranges.front().tree.reserved);
            std::vector<Part> roots;
            for (std::size_t r = 0; r < parts.ranges.size(); ++r)
                roots.push_back({parts.ranges[r].tree.root->label, static_cast<uint32_t>(r), parts.ranges[r].tree.root});
            std::vector<std::vector<Part>> below(kPathLimit + 2);
            paths = parts.write_merged(out, roots.data(), roots.data() + roots.size(), below, 0);
        });
    } catch (const std::bad_alloc&) {
        return {"out of memory writing it", {}};
    }
}

}  // namespace omvik
