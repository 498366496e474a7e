#pragma once
// The loop every verification runs over its candidates, shared by the
// matching library's search and omvik's own, which live apart so that a
// program linking one does not carry the other. Included by those two files
// only; its helpers are theirs alone and add no name to a program's.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/problem.h"
#include "engine/verify/candidate_verification.h"
#include "matchlib_limits.h"

namespace omvik {

namespace {

// Why the matching library cannot hold a graph: too many nodes, or too many
// neighbours in one direction at node `number`, counting a loop as the
// library does.
Problem too_many_nodes_to_match(std::size_t nodes) {
    return {"it has " + std::to_string(nodes) + " nodes, more than the " + std::to_string(matchlib_limits::kMostNodes) +
                " the matching library holds",
            {}};
}

Problem too_many_edges_to_match(int number) {
    return {"node " + std::to_string(number) + " has more than the " + std::to_string(matchlib_limits::kMostEdgesOneWay) +
                " edges in one direction the matching library holds",
            {}};
}

// Whether the CandidateListener `listener` wants the search given up: both
// searches ask it through this.
bool listener_interrupted(void* listener) { return static_cast<CandidateListener*>(listener)->interrupted(); }

}  // namespace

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
