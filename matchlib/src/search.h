#ifndef MATCHLIB_SEARCH_H
#define MATCHLIB_SEARCH_H

// The recursive workers of the match drivers, over the state kind S. With
// S = State they search any state kind through virtual calls; with a final
// state class the calls are direct, and the instantiations compiled beside
// that class's operations inline all of them (flatten): the search spends its
// time in many short calls per candidate pair.

#include "argraph.h"
#include "match.h"
#include "state.h"
#include "vf2_mono_state.h"

namespace matchlib_detail {

// Depth first from s to the first complete match; stores it through pn, c1
// and c2 and returns true, or returns false and touches nothing.
template <class S>
__attribute__((flatten)) bool match(int* pn, node_id* c1, node_id* c2, S* s) {
    if (s->IsGoal()) {
        *pn = s->CoreLen();
        s->GetCoreSet(c1, c2);
        return true;
    }
    if (s->IsDead())
        return false;

    node_id n1 = NULL_NODE, n2 = NULL_NODE;
    bool found = false;
    while (!found && s->NextPair(&n1, &n2, n1, n2)) {
        if (s->IsFeasiblePair(n1, n2)) {
            S* s1 = s->Clone();
            s1->AddPair(n1, n2);
            found = match(pn, c1, c2, s1);
            s1->BackTrack();
            delete s1;
        }
    }
    return found;
}

// Depth first from s, handing each complete match to vis and counting it
// through pcount; true as soon as vis asks to stop.
template <class S>
__attribute__((flatten)) bool match(node_id* c1, node_id* c2, match_visitor vis, void* usr_data,
                                    S* s, int* pcount) {
    if (s->IsGoal()) {
        ++*pcount;
        int n = s->CoreLen();
        s->GetCoreSet(c1, c2);
        return vis(n, c1, c2, usr_data);
    }
    if (s->IsDead())
        return false;

    node_id n1 = NULL_NODE, n2 = NULL_NODE;
    while (s->NextPair(&n1, &n2, n1, n2)) {
        if (s->IsFeasiblePair(n1, n2)) {
            S* s1 = s->Clone();
            s1->AddPair(n1, n2);
            bool stop = match(c1, c2, vis, usr_data, s1, pcount);
            s1->BackTrack();
            delete s1;
            if (stop)
                return true;
        }
    }
    return false;
}

// Instantiated in the VF2MonoState module, where its operations are defined.
extern template bool match(int*, node_id*, node_id*, VF2MonoState*);
extern template bool match(node_id*, node_id*, match_visitor, void*, VF2MonoState*, int*);

}  // namespace matchlib_detail

#endif
