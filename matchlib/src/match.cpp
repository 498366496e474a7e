#include "match.h"

#include <algorithm>
#include <cstddef>

#include "detail/checked_new.h"
#include "search.h"
#include "vf2_mono_state.h"

using matchlib_detail::checked_new_array;

namespace {

// A VF2MonoState is searched through direct calls; any other state kind
// through the State interface. Both run the same workers.
template <class Search>
auto with_concrete_state(State* s0, Search search) {
    if (VF2MonoState* vf2 = dynamic_cast<VF2MonoState*>(s0))
        return search(vf2);
    return search(s0);
}

}  // namespace

bool match(State* s0, int* pn, node_id* c1, node_id* c2) {
    return with_concrete_state(s0, [&](auto* s) { return matchlib_detail::match(pn, c1, c2, s); });
}

int match(State* s0, match_visitor vis, void* usr_data) { return match(s0, vis, usr_data, nullptr, nullptr); }

int match(State* s0, match_visitor vis, void* usr_data, search_interrupt interrupt, void* interrupt_data) {
    int n = std::max(s0->GetGraph1()->NodeCount(), s0->GetGraph2()->NodeCount());
    // Both pair buffers in one allocation.
    node_id* c1 = checked_new_array<node_id>(2 * static_cast<std::size_t>(n));
    node_id* c2 = c1 + n;
    int count = 0;
    with_concrete_state(s0, [&](auto* s) {
        return matchlib_detail::match(c1, c2, vis, usr_data, s, &count, interrupt, interrupt_data);
    });
    delete[] c1;
    return count;
}
