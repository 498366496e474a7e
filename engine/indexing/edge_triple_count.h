#pragma once
// How often each graph of a database holds each kind of labelled edge: its
// "triples", an edge label with the node labels at its two ends (unordered)
// and whether it is a loop. A query whose labelled edges need more of a
// triple than a graph holds has no match in it, whatever its node labels
// let through the path filter.

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace omvik {

struct EdgeTriple {
    // Ids of the counts' own dictionaries; first_label <= second_label.
    uint32_t first_label = 0, edge_label = 0, second_label = 0;
    bool loop = false;

    bool operator<(const EdgeTriple& other) const {
        if (first_label != other.first_label) return first_label < other.first_label;
        if (edge_label != other.edge_label) return edge_label < other.edge_label;
        if (second_label != other.second_label) return second_label < other.second_label;
        return loop < other.loop;
    }
    bool operator==(const EdgeTriple& other) const { return !(*this < other) && !(other < *this); }
};

// One graph's count of one triple.
struct TripleCount {
    uint32_t triple = 0;
    uint32_t count = 0;
    bool operator==(const TripleCount& other) const { return triple == other.triple && count == other.count; }
};

struct EdgeTripleCounts {
    std::vector<std::string> node_labels, edge_labels;  // texts by id
    std::vector<EdgeTriple> triples;                    // by id, in the order first met
    // Graph g's counts are entries[graph_first[g]] up to entries[graph_first[g + 1]],
    // in ascending triple id; one position per graph and one past the last.
    std::vector<uint64_t> graph_first{0};
    std::vector<TripleCount> entries;

    std::size_t graphs() const { return graph_first.size() - 1; }
    bool operator==(const EdgeTripleCounts& other) const {
        return node_labels == other.node_labels && edge_labels == other.edge_labels && triples == other.triples &&
               graph_first == other.graph_first && entries == other.entries;
    }
};

enum class TripleCounting { counted, no_edge_labels, unreadable };

// Counts the triples of every graph of the database open on `db_fd` (read
// through its own positions; the descriptor stays the caller's). An edge
// naming an undeclared node is not counted: no query edge with a need has
// such an end. `no_edge_labels` when no edge carries one; `unreadable` when
// the database cannot be read to its clean end with its edge labels (an
// empty label, an edge with two), which a query says when it meets it.
TripleCounting count_edge_triples(int db_fd, EdgeTripleCounts& counts);

// count_edge_triples of the database open on `db_fd`, on a thread of its own
// from now on when `beside` (so that a build of several threads spends no
// time on it), else when taken. The descriptor stays open until then.
class TripleCountJob {
public:
    TripleCountJob(int db_fd, bool beside);
    ~TripleCountJob();
    TripleCountJob(const TripleCountJob&) = delete;
    TripleCountJob& operator=(const TripleCountJob&) = delete;

    // The counts, once; waits for the thread where there is one.
    TripleCounting take(EdgeTripleCounts& counts);

private:
    int db_fd_;
    std::thread thread_;
    TripleCounting counting_ = TripleCounting::unreadable;
    EdgeTripleCounts counts_;
    bool counted_ = false;
};

}  // namespace omvik
