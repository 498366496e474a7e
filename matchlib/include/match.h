#pragma once

#include "argraph.h"
#include "state.h"

// Receives one complete match: n pairs, pattern nodes in c1 (ascending) and
// their target nodes at the same positions of c2. The arrays belong to the
// driver and are valid only during the call. Returning true stops the search.
typedef bool (*match_visitor)(int n, node_id* c1, node_id* c2, void* usr_data);

// Depth-first search from s0 for the first complete match. On success stores
// the number of pairs through pn, the pairs into c1 and c2 (room for the
// pattern's node count each) and returns true; otherwise returns false and
// touches nothing. Matches are ordered by the target of the first pair
// added, then of the next. s0 is never extended and is unchanged afterwards.
bool match(State* s0, int* pn, node_id* c1, node_id* c2);

// Visits every complete match from s0 in the same order until vis returns
// true; returns the number of matches reached, the stopping one included.
// Allocates two pair buffers for the search and one clone per feasible pair.
int match(State* s0, match_visitor vis, void* usr_data);

// Asked every few thousand candidate pairs of a search; true ends the search
// as if the visitor had asked to stop (how a caller bounds its time).
typedef bool (*search_interrupt)(void* interrupt_data);

// The same search, asking `interrupt` (null: never) now and then.
int match(State* s0, match_visitor vis, void* usr_data, search_interrupt interrupt, void* interrupt_data);
