#include "vf2_mono_state.h"

#include <algorithm>
#include <cstddef>

#include "detail/checked_new.h"
#include "rank_vertices.h"
#include "search.h"

using matchlib_detail::checked_new;
using matchlib_detail::checked_new_array;

namespace {

// Which terminal sets the next pattern node is drawn from.
enum class Category { both, out, in, ordered, plain };

// Which unmapped nodes a category admits, as the stamps it requires. A stamp
// the category does not require is masked to look present.
struct Eligibility {
    node_id in_mask, out_mask;

    explicit Eligibility(Category category)
        : in_mask(category == Category::both || category == Category::in ? 0 : NULL_NODE),
          out_mask(category == Category::both || category == Category::out ? 0 : NULL_NODE) {}

    // Free of branches: the outcome changes from node to node, so a branch per
    // condition would mostly be mispredicted.
    bool operator()(node_id core, node_id in_stamp, node_id out_stamp) const {
        unsigned unmapped = core == NULL_NODE;
        unsigned has_in = (in_stamp | in_mask) != 0;
        unsigned has_out = (out_stamp | out_mask) != 0;
        return (unmapped & has_in & has_out) != 0;
    }
};

// Stamps a node that has just become mapped or a neighbour of a mapped node
// in one direction; counts it into that set and, when it now carries both
// stamps, into the set of both.
void stamp(node_id& stamp_slot, node_id other_stamp, node_id depth, int& set_len, int& both_len) {
    if (stamp_slot != 0)
        return;
    stamp_slot = depth;
    set_len++;
    if (other_stamp != 0)
        both_len++;
}

// Counts the unmapped neighbours of one edge end into the look-ahead totals.
struct NeighbourCounts {
    int termin = 0;
    int termout = 0;
    int fresh = 0;

    void add(node_id in_stamp, node_id out_stamp) {
        termin += in_stamp != 0;
        termout += out_stamp != 0;
        fresh += (in_stamp | out_stamp) == 0;
    }
};

}  // namespace

VF2MonoState::VF2MonoState(Graph* ag1, Graph* ag2, bool rankVertices)
    : core_len(0),
      orig_core_len(0),
      added_node1(NULL_NODE),
      t1both_len(0),
      t2both_len(0),
      t1in_len(0),
      t1out_len(0),
      t2in_len(0),
      t2out_len(0),
      order(rankVertices ? RankVerticesByFrequency(ag1) : nullptr),
      g1(ag1),
      g2(ag2),
      n1(ag1->NodeCount()),
      n2(ag2->NodeCount()) {
    // The six per-node arrays share one allocation: the mappings first, then
    // the stamps.
    int nodes_of_both = n1 + n2;
    core_1 = checked_new_array<node_id>(3 * static_cast<std::size_t>(nodes_of_both));
    core_2 = core_1 + n1;
    in_1 = core_2 + n2;
    in_2 = in_1 + n1;
    out_1 = in_2 + n2;
    out_2 = out_1 + n1;
    share_count = checked_new<long>(1);
    std::fill(core_1, core_1 + nodes_of_both, NULL_NODE);
}

VF2MonoState::VF2MonoState(const VF2MonoState& state)
    : State(),
      core_len(state.core_len),
      orig_core_len(state.core_len),
      added_node1(NULL_NODE),
      t1both_len(state.t1both_len),
      t2both_len(state.t2both_len),
      t1in_len(state.t1in_len),
      t1out_len(state.t1out_len),
      t2in_len(state.t2in_len),
      t2out_len(state.t2out_len),
      core_1(state.core_1),
      core_2(state.core_2),
      in_1(state.in_1),
      in_2(state.in_2),
      out_1(state.out_1),
      out_2(state.out_2),
      order(state.order),
      g1(state.g1),
      g2(state.g2),
      n1(state.n1),
      n2(state.n2),
      share_count(state.share_count) {
    ++*share_count;
}

VF2MonoState::~VF2MonoState() {
    if (--*share_count > 0)
        return;
    delete[] core_1;
    delete share_count;
    delete[] order;
}

bool VF2MonoState::NextPair(node_id* pn1, node_id* pn2, node_id prev_n1, node_id prev_n2) {
    int p1 = prev_n1 == NULL_NODE ? 0 : prev_n1;
    int p2 = prev_n2 == NULL_NODE ? 0 : prev_n2 + 1;

    Category category;
    if (t1both_len > core_len && t2both_len > core_len)
        category = Category::both;
    else if (t1out_len > core_len && t2out_len > core_len)
        category = Category::out;
    else if (t1in_len > core_len && t2in_len > core_len)
        category = Category::in;
    else if (p1 == 0 && order != nullptr)
        category = Category::ordered;
    else
        category = Category::plain;

    Eligibility rule(category);
    if (category == Category::ordered) {
        int i = 0;
        while (i < n1 && core_1[order[i]] != NULL_NODE)
            i++;
        p1 = i < n1 ? order[i] : n1;
    } else if (p1 < n1 && !rule(core_1[p1], in_1[p1], out_1[p1])) {
        do
            p1++;
        while (p1 < n1 && !rule(core_1[p1], in_1[p1], out_1[p1]));
        p2 = 0;
    }

    const node_id* core = core_2;
    const node_id* in = in_2;
    const node_id* out = out_2;
    while (p2 < n2 && !rule(core[p2], in[p2], out[p2]))
        p2++;

    if (p1 >= n1 || p2 >= n2)
        return false;
    *pn1 = static_cast<node_id>(p1);
    *pn2 = static_cast<node_id>(p2);
    return true;
}

// Every pattern edge to a mapped neighbour needs its counterpart in g2; the
// unmapped neighbours on both sides are counted per edge, so the pair is kept
// only when g2 offers at least as many of each kind. A self-loop is seen as
// an unmapped neighbour and is never required in g2.
bool VF2MonoState::IsFeasiblePair(node_id node1, node_id node2) {
    MATCHLIB_ASSERT(node1<n1);
    MATCHLIB_ASSERT(node2<n2);
    MATCHLIB_ASSERT(core_1[node1]==NULL_NODE);
    MATCHLIB_ASSERT(core_2[node2]==NULL_NODE);

    if (!g1->CompatibleNode(g1->GetNodeAttr(node1), g2->GetNodeAttr(node2)))
        return false;

    // Local copies: the comparators are virtual calls, after which the
    // compiler would otherwise reload every member.
    const node_id* map1 = core_1;
    const node_id* stamp_in1 = in_1;
    const node_id* stamp_out1 = out_1;
    Graph* pattern_graph = g1;
    Graph* target_graph = g2;

    NeighbourCounts pattern;
    void* attr1;
    void* attr2;
    int out_degree1 = pattern_graph->OutEdgeCount(node1);
    for (int i = 0; i < out_degree1; i++) {
        node_id other1 = pattern_graph->GetOutEdge(node1, i, &attr1);
        node_id other2 = map1[other1];
        if (other2 != NULL_NODE) {
            if (!target_graph->HasEdge(node2, other2, &attr2) ||
                !pattern_graph->CompatibleEdge(attr1, attr2))
                return false;
        } else {
            pattern.add(stamp_in1[other1], stamp_out1[other1]);
        }
    }
    int in_degree1 = pattern_graph->InEdgeCount(node1);
    for (int i = 0; i < in_degree1; i++) {
        node_id other1 = pattern_graph->GetInEdge(node1, i, &attr1);
        node_id other2 = map1[other1];
        if (other2 != NULL_NODE) {
            if (!target_graph->HasEdge(other2, node2, &attr2) ||
                !pattern_graph->CompatibleEdge(attr1, attr2))
                return false;
        } else {
            pattern.add(stamp_in1[other1], stamp_out1[other1]);
        }
    }

    const node_id* map2 = core_2;
    const node_id* stamp_in2 = in_2;
    const node_id* stamp_out2 = out_2;
    NeighbourCounts target;
    int out_degree2 = target_graph->OutEdgeCount(node2);
    for (int i = 0; i < out_degree2; i++) {
        node_id other2 = target_graph->GetOutEdge(node2, i);
        if (map2[other2] == NULL_NODE)
            target.add(stamp_in2[other2], stamp_out2[other2]);
    }
    int in_degree2 = target_graph->InEdgeCount(node2);
    for (int i = 0; i < in_degree2; i++) {
        node_id other2 = target_graph->GetInEdge(node2, i);
        if (map2[other2] == NULL_NODE)
            target.add(stamp_in2[other2], stamp_out2[other2]);
    }

    return pattern.termout <= target.termout && pattern.termin <= target.termin &&
           pattern.termin + pattern.termout + pattern.fresh <=
               target.termin + target.termout + target.fresh;
}

void VF2MonoState::AddPair(node_id node1, node_id node2) {
    MATCHLIB_ASSERT(node1<n1);
    MATCHLIB_ASSERT(node2<n2);
    MATCHLIB_ASSERT(core_len<n1);
    MATCHLIB_ASSERT(core_len<n2);

    core_len++;
    added_node1 = node1;
    node_id depth = static_cast<node_id>(core_len);

    stamp(in_1[node1], out_1[node1], depth, t1in_len, t1both_len);
    stamp(out_1[node1], in_1[node1], depth, t1out_len, t1both_len);
    stamp(in_2[node2], out_2[node2], depth, t2in_len, t2both_len);
    stamp(out_2[node2], in_2[node2], depth, t2out_len, t2both_len);

    core_1[node1] = node2;
    core_2[node2] = node1;

    for (int i = 0, k = g1->InEdgeCount(node1); i < k; i++) {
        node_id other = g1->GetInEdge(node1, i);
        stamp(in_1[other], out_1[other], depth, t1in_len, t1both_len);
    }
    for (int i = 0, k = g1->OutEdgeCount(node1); i < k; i++) {
        node_id other = g1->GetOutEdge(node1, i);
        stamp(out_1[other], in_1[other], depth, t1out_len, t1both_len);
    }
    for (int i = 0, k = g2->InEdgeCount(node2); i < k; i++) {
        node_id other = g2->GetInEdge(node2, i);
        stamp(in_2[other], out_2[other], depth, t2in_len, t2both_len);
    }
    for (int i = 0, k = g2->OutEdgeCount(node2); i < k; i++) {
        node_id other = g2->GetOutEdge(node2, i);
        stamp(out_2[other], in_2[other], depth, t2out_len, t2both_len);
    }
}

bool VF2MonoState::IsDead() {
    return n1 > n2 || t1both_len > t2both_len || t1out_len > t2out_len || t1in_len > t2in_len;
}

void VF2MonoState::GetCoreSet(node_id* c1, node_id* c2) {
    int j = 0;
    for (int i = 0; i < n1; i++) {
        if (core_1[i] != NULL_NODE) {
            c1[j] = static_cast<node_id>(i);
            c2[j] = core_1[i];
            j++;
        }
    }
}

VF2MonoState* VF2MonoState::Clone() { return new VF2MonoState(*this); }

namespace {

// Storage of destroyed states, reused by the next state.
struct FreeBlock {
    FreeBlock* next;
};

struct StatePool {
    FreeBlock* head = nullptr;

    ~StatePool() {
        while (head != nullptr) {
            FreeBlock* block = head;
            head = block->next;
            ::operator delete(block);
        }
    }
};

thread_local StatePool state_pool;

}  // namespace

// The class is final, so every request is for one VF2MonoState.
void* VF2MonoState::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    FreeBlock* block = state_pool.head;
    if (block != nullptr) {
        state_pool.head = block->next;
        return block;
    }
    void* p = ::operator new(size, std::nothrow);
    if (p == nullptr)
        error("Out of memory");
    return p;
}

void* VF2MonoState::operator new(std::size_t size) {
    return operator new(size, std::nothrow);
}

void VF2MonoState::operator delete(void* p) noexcept {
    if (p == nullptr)
        return;
    FreeBlock* block = static_cast<FreeBlock*>(p);
    block->next = state_pool.head;
    state_pool.head = block;
}

namespace {

// Clears the stamps a node and its neighbours received at depth; the other
// stamps belong to shallower states.
void clear_stamps_at(Graph* g, node_id node, node_id depth, node_id* in, node_id* out) {
    if (in[node] == depth)
        in[node] = 0;
    for (int i = 0, k = g->InEdgeCount(node); i < k; i++) {
        node_id other = g->GetInEdge(node, i);
        if (in[other] == depth)
            in[other] = 0;
    }
    if (out[node] == depth)
        out[node] = 0;
    for (int i = 0, k = g->OutEdgeCount(node); i < k; i++) {
        node_id other = g->GetOutEdge(node, i);
        if (out[other] == depth)
            out[other] = 0;
    }
}

}  // namespace

// The counters are left alone: they are this object's own, and the parent's
// were never touched.
void VF2MonoState::BackTrack() {
    MATCHLIB_ASSERT(core_len - orig_core_len <= 1);
    MATCHLIB_ASSERT(added_node1 != NULL_NODE);

    if (orig_core_len < core_len) {
        node_id depth = static_cast<node_id>(core_len);
        node_id node1 = static_cast<node_id>(added_node1);
        node_id node2 = core_1[node1];
        clear_stamps_at(g1, node1, depth, in_1, out_1);
        clear_stamps_at(g2, node2, depth, in_2, out_2);
        core_1[node1] = NULL_NODE;
        core_2[node2] = NULL_NODE;
        core_len = orig_core_len;
        added_node1 = NULL_NODE;
    }
}

// The drivers' workers over this state kind, compiled here so that its
// operations are inlined into them.
template bool matchlib_detail::match(int*, node_id*, node_id*, VF2MonoState*);
template bool matchlib_detail::match(node_id*, node_id*, match_visitor, void*, VF2MonoState*, int*, search_interrupt, void*);
