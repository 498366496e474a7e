#include "match.h"

#include <algorithm>
#include <cstddef>

#include "detail/checked_new.h"

using matchlib_detail::checked_new_array;

namespace {

bool match(int* pn, node_id* c1, node_id* c2, State* s) {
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
            State* s1 = s->Clone();
            s1->AddPair(n1, n2);
            found = match(pn, c1, c2, s1);
            s1->BackTrack();
            delete s1;
        }
    }
    return found;
}

bool match(node_id* c1, node_id* c2, match_visitor vis, void* usr_data, State* s, int* pcount) {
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
            State* s1 = s->Clone();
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

}  // namespace

bool match(State* s0, int* pn, node_id* c1, node_id* c2) { return match(pn, c1, c2, s0); }

int match(State* s0, match_visitor vis, void* usr_data) {
    int n = std::max(s0->GetGraph1()->NodeCount(), s0->GetGraph2()->NodeCount());
    // Both pair buffers in one allocation.
    node_id* c1 = checked_new_array<node_id>(2 * static_cast<std::size_t>(n));
    node_id* c2 = c1 + n;
    int count = 0;
    match(c1, c2, vis, usr_data, s0, &count);
    delete[] c1;
    return count;
}
