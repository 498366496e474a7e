#include "omvik/build/merged_tree_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "engine/indexing/index_format.h"
#include "engine/indexing/node_record.h"
#include "engine/io/output_buffer.h"
#include "omvik/build/frozen_tree.h"

namespace omvik {

namespace {

using index_format::kGraphEntry;
using index_format::kNodeRecord;

// The merged nodes this deep are cut off into pieces of their own before
// anything is measured; after that, pieces that hold more than a share of
// the bytes are cut into their children, so that no thread is left with a
// large piece when the others are done.
constexpr std::size_t kFirstCutDepth = 2;
constexpr uint64_t kPiecesPerThread = 2;

// One node of a thread's tree with its label as a global id; a merged node
// is a run of them with one label, in tree order.
struct Member {
    int32_t label;
    uint32_t tree;
    const unsigned char* node;  // in a FrozenTree
};

uint64_t entries_of(const Member* first, const Member* last) {
    uint64_t entries = 0;
    for (const Member* member = first; member != last; ++member) entries += FrozenTree::entry_count(member->node);
    return entries;
}

// Walks merged nodes; one per thread, for its scratch lists.
class MergeWalker {
public:
    explicit MergeWalker(const std::vector<ThreadTree>& trees) : trees_(trees) {}

    // The children of the merged node [first, last), as runs of one label
    // in ascending global label, into the scratch list of `depth` (a later
    // call for the same depth reuses it). `groups` is the number of runs.
    const std::vector<Member>& children(const Member* first, const Member* last, std::size_t depth, uint64_t& groups) {
        if (below_.size() <= depth) below_.resize(depth + 1);
        std::vector<Member>& list = below_[depth];
        list.clear();
        for (const Member* member = first; member != last; ++member)
            for (const unsigned char* child = FrozenTree::first_child(member->node); child;
                 child = FrozenTree::next_sibling(member->node, child))
                list.push_back({global_label(member->tree, FrozenTree::label(child)), member->tree, child});
        // A merged node has one member per tree at most: the order is total.
        std::sort(list.begin(), list.end(), [](const Member& a, const Member& b) {
            return a.label != b.label ? a.label < b.label : a.tree < b.tree;
        });
        groups = 0;
        for (std::size_t i = 0; i < list.size(); ++i) groups += i == 0 || list[i].label != list[i - 1].label;
        return list;
    }

    // Visits the merged node [first, last) and every merged node below it
    // in pre-order: `visit.open(first, last, groups)` before its children,
    // `visit.close(mark, below)` after them with what open returned and the
    // merged nodes below it, which are also returned. Recursion is as deep
    // as the paths, which the path limit bounds.
    template <class Visitor>
    uint64_t walk(const Member* first, const Member* last, std::size_t depth, Visitor& visit) {
        uint64_t groups = 0;
        children(first, last, depth, groups);
        const auto mark = visit.open(first, last, groups);
        uint64_t below = groups;
        // The deeper levels fill lists of their own and may grow `below_`,
        // which moves this list but not its elements: it is looked up afresh.
        for (std::size_t i = 0; i < below_[depth].size();) {
            const std::vector<Member>& list = below_[depth];
            std::size_t j = i + 1;
            while (j < list.size() && list[j].label == list[i].label) ++j;
            below += walk(list.data() + i, list.data() + j, depth + 1, visit);
            i = j;
        }
        visit.close(mark, below);
        return below;
    }

private:
    // A node made for an edge to an undeclared node carries a negative
    // label, the same in every tree.
    int32_t global_label(uint32_t tree, int32_t label) const {
        return label < 0 ? label : (*trees_[tree].global_label)[static_cast<std::size_t>(label)];
    }

    const std::vector<ThreadTree>& trees_;
    std::vector<std::vector<Member>> below_;  // scratch child lists by depth
};

// A stretch of the tree section that one thread writes: a merged node with
// its whole subtree, or a merged node's record alone (its children are
// pieces of their own, which follow it).
struct Piece {
    std::size_t first = 0, last = 0;  // its members, in Plan::members
    std::size_t depth = 0;
    bool whole = true;
    uint64_t groups = 0;  // its children, once known
    bool measured = false;
    uint64_t nodes = 0, bytes = 0;
    uint64_t offset = 0, ordinal = 0;
    uint64_t subtree_end = 0;  // of a record alone
};

struct Plan {
    std::vector<Member> members;
    std::vector<Piece> pieces;  // in pre-order

    // Cuts each whole piece for which `cut_off(piece)` holds and which has
    // children into its record alone, measured, and its children, whole and
    // not measured. False when none was cut.
    template <class Predicate>
    bool cut(MergeWalker& walker, Predicate cut_off) {
        std::vector<Piece> cut_pieces;
        bool any = false;
        for (const Piece& piece : pieces) {
            if (!piece.whole || !cut_off(piece)) {
                cut_pieces.push_back(piece);
                continue;
            }
            Piece record = piece;
            const Member* first = members.data() + piece.first;
            const Member* last = members.data() + piece.last;
            // A copy: `members` grows below.
            const std::vector<Member> children = walker.children(first, last, 0, record.groups);
            if (children.empty()) {
                cut_pieces.push_back(piece);
                continue;
            }
            record.whole = false;
            record.measured = true;
            record.nodes = 1;
            record.bytes = kNodeRecord + kGraphEntry * entries_of(first, last);
            cut_pieces.push_back(record);
            for (std::size_t i = 0; i < children.size();) {
                std::size_t j = i + 1;
                while (j < children.size() && children[j].label == children[i].label) ++j;
                Piece child;
                child.first = members.size();
                members.insert(members.end(), children.begin() + static_cast<std::ptrdiff_t>(i),
                             children.begin() + static_cast<std::ptrdiff_t>(j));
                child.last = members.size();
                child.depth = piece.depth + 1;
                cut_pieces.push_back(child);
                i = j;
            }
            any = true;
        }
        pieces.swap(cut_pieces);
        return any;
    }

    // Places every piece after `offset`, and each record alone's subtree end.
    // The total of merged nodes.
    uint64_t place(uint64_t offset) {
        uint64_t nodes = 0;
        std::vector<Piece*> open;  // records alone whose subtree has not ended
        for (Piece& piece : pieces) {
            while (!open.empty() && open.back()->depth >= piece.depth) {
                open.back()->subtree_end = nodes;
                open.pop_back();
            }
            piece.offset = offset;
            piece.ordinal = nodes;
            offset += piece.bytes;
            nodes += piece.nodes;
            if (!piece.whole) open.push_back(&piece);
        }
        for (Piece* record : open) record->subtree_end = nodes;
        return nodes;
    }
};

// Counts a subtree's merged nodes and their entries.
struct Measure {
    uint64_t nodes = 0, entries = 0;
    int open(const Member* first, const Member* last, uint64_t) {
        ++nodes;
        entries += entries_of(first, last);
        return 0;
    }
    void close(int, uint64_t) {}
};

// Writes merged node records from a known offset and ordinal on, noting
// each record's place.
class RecordWriter {
public:
    RecordWriter(OutputBuffer& buffer, std::vector<IndexRecord>& places, uint64_t first_offset, uint64_t first_ordinal)
        : out(buffer), records(places), offset(first_offset), ordinal(first_ordinal) {}

    uint64_t open(const Member* first, const Member* last, uint64_t groups) {
        const uint64_t entries = entries_of(first, last);
        put_node_head(out, first->label, groups);
        put_entry_count(out, entries);
        put_entries_merged(first, last);
        IndexRecord& record = records[static_cast<std::size_t>(ordinal)];
        record.offset = offset;
        record.entries_ascend = true;  // merged so
        offset += kNodeRecord + kGraphEntry * entries;
        return ordinal++;
    }
    void close(uint64_t mark, uint64_t below) {
        records[static_cast<std::size_t>(mark)].subtree_end = static_cast<uint32_t>(mark + 1 + below);
    }

private:
    OutputBuffer& out;
    std::vector<IndexRecord>& records;
    uint64_t offset;
    uint64_t ordinal;

    // Entries [from, to) of `node`, frozen as the index holds them.
    void put_entries(const unsigned char* node, std::size_t from, std::size_t to) {
        out.put(FrozenTree::entries(node) + from * kGraphEntry, (to - from) * kGraphEntry);
    }

    // The members' entries in ascending graph order. Each member's entries
    // ascend and no graph is in two trees; the trees took the graphs in
    // chunks of consecutive graphs, so the entries come in runs, each put at
    // once.
    void put_entries_merged(const Member* first, const Member* last) {
        heads.clear();
        for (const Member* member = first; member != last; ++member)
            if (FrozenTree::entry_count(member->node) > 0)
                heads.push_back({FrozenTree::graph(member->node, 0), member->node, 0});
        std::sort(heads.begin(), heads.end(), [](const Head& a, const Head& b) { return a.graph < b.graph; });
        // heads[front..] stay in ascending order of their next graph.
        for (std::size_t front = 0; front < heads.size();) {
            Head& lowest = heads[front];
            const int32_t others = front + 1 < heads.size() ? heads[front + 1].graph : INT32_MAX;
            const std::size_t entries = FrozenTree::entry_count(lowest.node);
            std::size_t end = lowest.at;
            while (end < entries && FrozenTree::graph(lowest.node, end) < others) ++end;
            put_entries(lowest.node, lowest.at, end);
            if (end == entries) {
                ++front;
                continue;
            }
            lowest.at = end;
            lowest.graph = FrozenTree::graph(lowest.node, end);
            for (std::size_t i = front; i + 1 < heads.size() && heads[i + 1].graph < heads[i].graph; ++i)
                std::swap(heads[i], heads[i + 1]);
        }
    }

    // A member's next entry.
    struct Head {
        int32_t graph;
        const unsigned char* node;
        std::size_t at;
    };
    std::vector<Head> heads;  // scratch
};

// Runs `work(worker, piece)` for every piece of `order`, handed out in that
// order to up to `threads` workers; each worker stops at its first false.
// False when any call was false or ran out of memory.
bool for_each_piece(const std::vector<std::size_t>& order, unsigned threads,
                    const std::function<bool(unsigned, std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    auto worker = [&](unsigned w) {
        try {
            for (std::size_t i = next++; i < order.size() && ok.load(std::memory_order_relaxed); i = next++)
                if (!work(w, order[i])) ok = false;
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    };
    const unsigned count = static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), order.size()));
    std::vector<std::thread> workers;
    try {
        for (unsigned w = 1; w < count; ++w) workers.emplace_back(worker, w);
    } catch (const std::system_error&) {
        // Fewer threads: this one takes the pieces that are left.
    }
    worker(0);
    for (std::thread& thread : workers) thread.join();
    return ok;
}

// Measures every piece not yet measured, with `walkers` (one per worker).
bool measure(Plan& plan, std::vector<MergeWalker>& walkers) {
    std::vector<std::size_t> order;
    for (std::size_t p = 0; p < plan.pieces.size(); ++p)
        if (!plan.pieces[p].measured) order.push_back(p);
    return for_each_piece(order, static_cast<unsigned>(walkers.size()), [&](unsigned w, std::size_t p) {
        Piece& piece = plan.pieces[p];
        Measure measure;
        walkers[w].walk(plan.members.data() + piece.first, plan.members.data() + piece.last, 0, measure);
        piece.nodes = measure.nodes;
        piece.bytes = kNodeRecord * measure.nodes + kGraphEntry * measure.entries;
        piece.measured = true;
        return true;
    });
}

}  // namespace

Problem write_merged_tree(ReplacingFile& file, uint64_t offset, const std::vector<ThreadTree>& trees, unsigned threads,
                          std::vector<IndexRecord>& records, uint64_t& paths) {
    const Problem out_of_memory{"out of memory writing it", {}};
    const unsigned workers = std::max(threads, 1u);
    try {
        Plan plan;
        for (uint32_t t = 0; t < trees.size(); ++t)
            plan.members.push_back({FrozenTree::label(trees[t].root), t, trees[t].root});
        plan.pieces.push_back({0, plan.members.size()});
        std::vector<MergeWalker> walkers(workers, MergeWalker(trees));
        MergeWalker& walker = walkers.front();
        for (std::size_t depth = 0; depth < kFirstCutDepth; ++depth)
            plan.cut(walker, [](const Piece&) { return true; });
        if (!measure(plan, walkers)) return out_of_memory;
        uint64_t bytes = 0;
        for (const Piece& piece : plan.pieces) bytes += piece.bytes;
        const uint64_t most = bytes / (workers * kPiecesPerThread);
        while (plan.cut(walker, [most](const Piece& piece) { return piece.bytes > most; }))
            if (!measure(plan, walkers)) return out_of_memory;
        const uint64_t nodes = plan.place(offset);
        // A record's ordinal is four bytes in a sidecar.
        if (nodes > UINT32_MAX) return {"too many paths for one index", {}};
        records.assign(static_cast<std::size_t>(nodes), IndexRecord{});

        struct Writer {
            MergeWalker walker;
            PlacedTarget target;
            OutputBuffer out;
            Writer(const std::vector<ThreadTree>& all, ReplacingFile& into)
                : walker(all), target(into, 0), out(target) {}
        };
        std::vector<std::unique_ptr<Writer>> writers;
        for (unsigned w = 0; w < workers; ++w) writers.push_back(std::make_unique<Writer>(trees, file));
        const std::vector<Piece>& pieces = plan.pieces;
        // The largest first, so that the last ones taken are small.
        std::vector<std::size_t> order(pieces.size());
        for (std::size_t p = 0; p < order.size(); ++p) order[p] = p;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return pieces[a].bytes > pieces[b].bytes; });
        const bool written = for_each_piece(order, workers, [&](unsigned w, std::size_t p) {
            const Piece& piece = pieces[p];
            Writer& writer = *writers[w];
            writer.target.move_to(piece.offset);
            RecordWriter record_writer(writer.out, records, piece.offset, piece.ordinal);
            const Member* first = plan.members.data() + piece.first;
            const Member* last = plan.members.data() + piece.last;
            if (piece.whole)
                writer.walker.walk(first, last, 0, record_writer);
            else
                record_writer.close(record_writer.open(first, last, piece.groups),
                                    piece.subtree_end - piece.ordinal - 1);
            // The next piece goes elsewhere.
            if (!writer.out.flush()) return false;
            file.start_writeback(piece.offset, piece.bytes);
            return true;
        });
        if (!written) return file.problem() ? file.problem() : out_of_memory;
        paths = nodes - 1;
        return {};
    } catch (const std::bad_alloc&) {
        return out_of_memory;
    }
}

}  // namespace omvik
