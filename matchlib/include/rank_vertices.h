#pragma once

#include "argraph.h"

// A visiting order for the nodes of a pattern graph that puts hard-to-place
// nodes first: nodes with at least one edge before isolated ones, then the
// rarest (in-degree, out-degree) pair first, then the lowest total degree.
// Ties keep ascending node number. Returns a permutation of 0..NodeCount-1
// in a new[] array (non-null, also for an empty graph) that the caller
// releases with delete[]. Reads only the degrees of g.
node_id* RankVerticesByFrequency(Graph* g);
