#include "omvik/build/parallel_build.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/indexing/index_build.h"
#include "engine/indexing/index_writer.h"
#include "engine/indexing/path_limit.h"
#include "engine/io/file_stamp.h"
#include "engine/io/output_buffer.h"
#include "engine/io/positioned_stream.h"
#include "engine/io/replacing_file.h"
#include "engine/paths/counting_listeners.h"
#include "engine/paths/graph_visitor.h"
#include "engine/paths/ocp_tree.h"
#include "engine/reader/graph_offsets.h"
#include "engine/reader/label_map.h"
#include "omvik/build/frozen_tree.h"
#include "omvik/build/merged_tree_writer.h"
#include "omvik/output/progress_line.h"

namespace omvik {

namespace {

// Chunks per thread: the time a graph takes varies with how many paths it
// holds, so that a thread done early takes chunks left to the others.
constexpr unsigned kChunksPerThread = 16;

// Graphs [first, end) read by one reader from `offset`; `end` < 0 reads to
// the end of the data. A chunk is the graphs whose header lies in a stretch
// of the file's bytes, and may hold none.
struct Chunk {
    int32_t first = 0;
    int32_t end = 0;
    uint64_t offset = 0;
    UndeclaredEdges undeclared;
};

// Labels new to a share that a graph brought: the ids from `first_id` up to
// the next arrival's (or the share's last).
struct Arrival {
    int32_t graph;
    int32_t first_id;
};

// One thread's share: the chunks it took, each read into a tree that is
// frozen once the chunk is read, with label ids of its own.
struct Share {
    LabelMap labels;
    OCPTree tree;                       // of the chunk being read
    std::vector<FrozenTree> frozen;     // of the chunks read, in the order read
    std::vector<Arrival> arrivals;      // in graph order
    std::vector<int32_t> global_label;  // by local label id
    // The graph being indexed, while a chunk is read: where memory ran out
    // when it is left set.
    int32_t out_of_memory_at = -1;
};

uint64_t size_of(int fd) {
    FileStamp stamp;
    return stamp_of_open(fd, stamp) ? stamp.size : 0;
}

// What the threads share while they read. The chunks are taken in file
// order, so that the graphs of each thread ascend: a label's first graph in
// a thread is the first graph of that thread it appears in. A chunk is
// handed out once the scan of the file has found where it and the next one
// begin.
class ChunkQueue {
public:
    ChunkQueue(int db_fd, std::vector<Chunk>& all) : db(db_fd), chunks(all) {}

    // The next chunk to read; false when none is left.
    bool take(std::size_t& chunk) {
        const std::size_t taken = next_++;
        std::unique_lock<std::mutex> lock(mutex_);
        found_.wait(lock, [&] { return known_ > taken; });
        chunk = taken;
        return taken < chunks.size();
    }
    // Chunks before `known` are whole: where each begins and ends. With
    // every chunk whole, also the chunks past the end.
    void found(std::size_t known) {
        std::lock_guard<std::mutex> lock(mutex_);
        known_ = known == chunks.size() ? SIZE_MAX : known;
        found_.notify_all();
    }

    const int db;  // every thread reads it at a position of its own
    std::vector<Chunk>& chunks;
    std::atomic<bool> stop{false};  // a chunk did not read cleanly, or memory ran out
    std::atomic<uint64_t> graphs_done{0}, bytes_done{0};

private:
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable found_;
    std::size_t known_ = 0;
};

// Finds where every graph of the queue's database begins as graph_offsets does, and gives
// each chunk of `queue` its graphs as soon as the scan has passed them:
// chunk c holds the graphs whose header lies at or past byte
// file_bytes * c / chunks, before where the next chunk's lie. The last chunk
// of graphs reads to the end of the data, so that a reader that stops short
// of it is seen.
std::vector<uint64_t> find_chunks(uint64_t file_bytes, ChunkQueue& queue) {
    std::vector<Chunk>& chunks = queue.chunks;
    std::vector<uint64_t> offsets;
    std::size_t begun = 0;  // chunks that a graph has begun
    const auto graph_at = [&](uint64_t offset) {
        const auto graph = static_cast<int32_t>(offsets.size());
        offsets.push_back(offset);
        const std::size_t was_begun = begun;
        while (begun < chunks.size() && file_bytes * begun / chunks.size() <= offset) ++begun;
        if (begun == was_begun) return;
        // The chunk open so far ends here, the chunks passed over hold no
        // graph, and the last one passed begins here.
        for (std::size_t c = was_begun == 0 ? 0 : was_begun - 1; c < begun; ++c) chunks[c].end = graph;
        for (std::size_t c = was_begun; c < begun; ++c) {
            chunks[c].first = graph;
            chunks[c].offset = offset;
        }
        queue.found(begun - 1);
    };
    try {
        PositionedStream in(queue.db);
        scan_graph_offsets(in, graph_at);
    } catch (const std::bad_alloc&) {
        // The single-threaded build will say so; the chunks found so far
        // are read meanwhile.
        queue.stop = true;
    }
    const auto graphs = static_cast<int32_t>(offsets.size());
    if (begun > 0) chunks[begun - 1].end = -1;
    for (std::size_t c = begun; c < chunks.size(); ++c) chunks[c].first = chunks[c].end = graphs;
    queue.found(chunks.size());
    return offsets;
}

// Reads and walks `chunk` into `share` with `visitor` as index_graphs does;
// false when it does not read whole.
bool index_chunk(std::istream& in, Chunk& chunk, Share& share, MstlGraphVisitor& visitor, ChunkQueue& queue) {
    share.out_of_memory_at = chunk.first;
    auto reader = reader_at(share.labels, in, chunk.first, chunk.offset);
    uint64_t bytes_seen = 0;
    int32_t graph_no = chunk.first;
    auto graph = std::make_unique<MstlGraph>(graph_no);
    for (;;) {
        share.out_of_memory_at = graph_no;
        const auto known_labels = static_cast<int32_t>(share.labels.ids.size());
        if (!((chunk.end < 0 || graph_no < chunk.end) && reader->readGraph(graph.get()))) break;
        if (static_cast<int32_t>(share.labels.ids.size()) > known_labels)
            share.arrivals.push_back({graph_no, known_labels});
        visitor.listener->graph_no = graph_no;
        visitor.run_all(*graph, kPathLimit);
        chunk.undeclared.after_graph(*reader, graph_no);
        queue.graphs_done.fetch_add(1, std::memory_order_relaxed);
        queue.bytes_done.fetch_add(reader->bytes_read() - bytes_seen, std::memory_order_relaxed);
        bytes_seen = reader->bytes_read();
        ++graph_no;
        graph = std::make_unique<MstlGraph>(graph_no);
    }
    share.out_of_memory_at = -1;
    const bool clean = reader->cut_short_graph() < 0 &&
                       (chunk.end < 0 ? reader->ended_cleanly() : graph_no == chunk.end);
    if (chunk.end < 0) chunk.end = graph_no;
    return clean;
}

// Takes chunks until none is left or one does not read cleanly, calling
// `after_chunk` after each. Each chunk is read into a tree of its own, frozen
// once the chunk is read: the threads' trees repeat most paths, and held as
// nodes until the merge they would take several times the memory of one
// tree of all the graphs.
void index_chunks(Share& share, ChunkQueue& queue, const std::function<void()>& after_chunk) {
    try {
        PositionedStream in(queue.db);
        std::size_t c = 0;
        while (!queue.stop && queue.take(c)) {
            Chunk& chunk = queue.chunks[c];
            if (chunk.first != chunk.end) {
                // A listener per tree: it remembers the tree's nodes.
                MstlGAllPathListener listener;
                MstlGraphVisitor visitor(&listener);
                visitor.listener->tree = &share.tree;
                std::optional<FrozenTree> frozen;
                if (index_chunk(in, chunk, share, visitor, queue)) frozen = FrozenTree::of(*share.tree.root);
                if (frozen)
                    share.frozen.push_back(std::move(*frozen));
                else
                    queue.stop = true;
                share.tree.reset_root();
            }
            after_chunk();
        }
    } catch (const std::bad_alloc&) {
        queue.stop = true;
    }
}

// Gives every local label of `shares` its global id, in order of first
// appearance over the whole file as one reader hands them out: graph by
// graph, and within a graph in the order its share met them.
void number_labels(std::vector<Share>& shares, LabelMap& labels) {
    struct Arriving {
        int32_t graph;
        std::size_t share, arrival;
    };
    std::vector<Arriving> order;
    for (std::size_t s = 0; s < shares.size(); ++s)
        for (std::size_t a = 0; a < shares[s].arrivals.size(); ++a)
            order.push_back({shares[s].arrivals[a].graph, s, a});
    // Each graph is read by one share only.
    std::sort(order.begin(), order.end(), [](const Arriving& x, const Arriving& y) { return x.graph < y.graph; });
    std::vector<std::vector<std::string_view>> by_id(shares.size());
    for (std::size_t s = 0; s < shares.size(); ++s) {
        by_id[s].resize(shares[s].labels.ids.size());
        for (const auto& [text, id] : shares[s].labels.ids) by_id[s][static_cast<std::size_t>(id)] = text;
        shares[s].global_label.resize(by_id[s].size());
    }
    for (const Arriving& arriving : order) {
        Share& share = shares[arriving.share];
        const auto first = static_cast<std::size_t>(share.arrivals[arriving.arrival].first_id);
        const std::size_t end = arriving.arrival + 1 < share.arrivals.size()
                                    ? static_cast<std::size_t>(share.arrivals[arriving.arrival + 1].first_id)
                                    : by_id[arriving.share].size();
        for (std::size_t id = first; id < end; ++id)
            share.global_label[id] = labels.getLabel(by_id[arriving.share][id]);
    }
    // The local dictionaries are no longer needed.
    for (Share& share : shares) share.labels.ids.clear();
}

}  // namespace

struct ParallelBuild::State {
    std::vector<Chunk> chunks;
    std::vector<Share> shares;
    LabelMap labels;  // global ids: first appearance over the whole file
    unsigned threads = 0;
};

ParallelBuild::ParallelBuild() = default;
ParallelBuild::~ParallelBuild() = default;

bool ParallelBuild::read(int db_fd, unsigned threads, ProgressLine& progress) {
    if (threads < 2) return false;
    const uint64_t file_bytes = size_of(db_fd);
    state_ = std::make_unique<State>();
    State& state = *state_;
    state.chunks = std::vector<Chunk>(std::size_t{threads} * kChunksPerThread);
    state.threads = threads;
    state.shares = std::vector<Share>(threads);

#ifdef __GLIBC__
    // Each thread allocates from an arena of its own, which grows by the top
    // pad at a time; every growth changes the process's memory map and
    // stalls the page faults of all the other threads meanwhile. Fewer,
    // larger steps let the threads run apart.
    ::mallopt(M_TOP_PAD, 16 << 20);
#endif
    ChunkQueue queue(db_fd, state.chunks);
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t running = state.shares.size();
    std::vector<std::thread> workers;
    const auto nothing_between = [] {};
    try {
        // The last share is this thread's, once it has found the chunks.
        for (std::size_t s = 0; s + 1 < state.shares.size(); ++s)
            workers.emplace_back([&, share_ptr = &state.shares[s]] {
                index_chunks(*share_ptr, queue, nothing_between);
                std::lock_guard<std::mutex> lock(mutex);
                --running;
                finished.notify_one();
            });
    } catch (const std::system_error&) {
        // No thread to spare: the shares not started but this thread's stay
        // empty.
    }
    // Meanwhile this thread finds the chunks.
    std::vector<uint64_t> offsets = find_chunks(file_bytes, queue);
    const uint64_t before_graphs = offsets.empty() ? 0 : offsets.front();
    const auto show_progress = [&] {
        if (progress.due())
            progress.update(reading_progress_text(queue.graphs_done.load(), queue.bytes_done.load() + before_graphs,
                                                  file_bytes, progress.elapsed_seconds()));
    };
    // Then it reads chunks too, with the first share no thread took.
    index_chunks(state.shares[workers.size()], queue, show_progress);
    {
        std::unique_lock<std::mutex> lock(mutex);
        running -= state.shares.size() - workers.size();
        while (running > 0) {
            finished.wait_for(lock, std::chrono::milliseconds(100));
            show_progress();
        }
    }
    for (std::thread& worker : workers) worker.join();
    progress.clear();

    const Share* starved = nullptr;
    for (const Share& share : state.shares)
        if (share.out_of_memory_at >= 0 && (!starved || share.out_of_memory_at < starved->out_of_memory_at))
            starved = &share;
    if (starved) {
        uint64_t nodes = 0;
        for (const Share& share : state.shares) {
            nodes += count_nodes_below(share.tree.root);
            for (const FrozenTree& tree : share.frozen) nodes += tree.nodes_below();
        }
        problem = out_of_memory_indexing(starved->out_of_memory_at, nodes);
        return true;
    }
    // The readers must have read every graph the scan found.
    if (queue.stop || offsets.size() < 2 || queue.graphs_done != offsets.size()) return false;

    try {
        number_labels(state.shares, state.labels);
    } catch (const std::bad_alloc&) {
        problem = {"out of memory merging the labels", {}};
        return true;
    }
    for (const Chunk& chunk : state.chunks) undeclared.add_later(chunk.undeclared);
    graphs = offsets.size();
    labels = state.labels.ids.size();
    graph_offsets = std::move(offsets);
    return true;
}

Problem ParallelBuild::write(const std::string& index_file, ReplaceOptions options) {
    const State& state = *state_;
    try {
        ReplacingFile file(index_file, std::move(options));
        if (!file.open()) return file.problem();
        PlacedTarget head_target(file, 0);
        {
            OutputBuffer head(head_target);
            write_dictionary(head, state.labels);
            head.put_u64(state.shares.front().tree.reserved);
            if (!head.flush()) return file.problem();
        }
        std::vector<ThreadTree> trees;
        for (const Share& share : state.shares)
            for (const FrozenTree& tree : share.frozen) trees.push_back({tree.root(), &share.global_label});
        if (Problem failure = write_merged_tree(file, head_target.offset(), trees, state.threads, records, paths))
            return failure;
        if (!file.commit()) return file.problem();
        return {};
    } catch (const std::bad_alloc&) {
        return {"out of memory writing it", {}};
    }
}

}  // namespace omvik
