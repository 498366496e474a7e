#pragma once
// The loop every verification runs over its candidates, shared by the
// matching library's search and omvik's own, which live apart so that a
// program linking one does not carry the other.

#include <cstddef>
#include <cstdint>

#include "engine/io/problem.h"
#include "engine/verify/candidate_verification.h"

namespace omvik {

// Why the matching library cannot hold a graph: too many nodes, or too many
// neighbours in one direction at node `number`.
Problem too_many_nodes_to_match(std::size_t nodes);
Problem too_many_edges_to_match(int number);

// Whether the CandidateListener `listener` wants the search given up: the
// matching library's and omvik's searches ask it through this.
bool listener_interrupted(void* listener);

// For each candidate from `first` up to `last`: `read(g)` reaches and reads
// graph g, giving it or null when it could not; the listener hears of those
// too large to search, and `search` gets the others.
template <class Read, class Search>
void each_candidate(const int32_t* first, const int32_t* last, CandidateListener& listener, Read read, Search search) {
    for (; first != last; ++first) {
        const int32_t g = *first;
        if (!listener.go_on()) return;
        auto* graph = read(g);
        if (!graph) {
            if (!listener.unreadable(g)) return;
            continue;
        }
        Problem too_large = matching_limit_exceeded(*graph);
        if (too_large) {
            listener.skipped(g, too_large.text());
            continue;
        }
        search(*graph);
    }
}

}  // namespace omvik
