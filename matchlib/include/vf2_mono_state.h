#pragma once

#include <cstddef>
#include <new>

#include "argraph.h"
#include "state.h"

// A VF2 search state for graph-subgraph monomorphism: every pattern (g1)
// node goes to a distinct compatible target (g2) node, and every pattern edge
// to a compatible target edge of the same direction; further target edges
// are allowed. A root state allocates the per-node arrays once; its clones
// share them through a counter, and the last state destroyed releases them.
// Undoing a pair clears exactly the stamps written at its depth. Final, so
// that the match drivers call its operations directly.
class VF2MonoState final : public State {
public:
    // ag1 is the pattern, ag2 the target; both must outlive every state of
    // the search. With rankVertices, pattern nodes outside the terminal sets
    // are taken in RankVerticesByFrequency order instead of by index.
    VF2MonoState(Graph* ag1, Graph* ag2, bool rankVertices);
    // Shares state's arrays and starts from its mapping.
    VF2MonoState(const VF2MonoState& state);
    VF2MonoState& operator=(const VF2MonoState&) = delete;
    ~VF2MonoState() override;

    Graph* GetGraph1() override { return g1; }
    Graph* GetGraph2() override { return g2; }
    // One pattern node per state (the lowest eligible one of the first
    // non-empty terminal-set category, or the first unmapped node of the
    // order), paired with the eligible target nodes in ascending order.
    bool NextPair(node_id* pn1, node_id* pn2, node_id prev_n1, node_id prev_n2) override;
    bool IsFeasiblePair(node_id node1, node_id node2) override;
    void AddPair(node_id node1, node_id node2) override;
    bool IsGoal() override { return core_len == n1; }
    bool IsDead() override;
    int CoreLen() override { return core_len; }
    void GetCoreSet(node_id* c1, node_id* c2) override;
    VF2MonoState* Clone() override;
    void BackTrack() override;

    // A search creates and destroys clones in stack order; their storage is
    // recycled through a per-thread free list instead of the heap. Both forms
    // end the process through error() when memory runs out.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* p) noexcept;

private:
    int core_len;
    int orig_core_len;
    int added_node1;
    int t1both_len, t2both_len;
    int t1in_len, t1out_len;
    int t2in_len, t2out_len;
    // Mapping in both directions, NULL_NODE where unmapped.
    node_id* core_1;
    node_id* core_2;
    // Depth (from 1) at which a node first became mapped or a predecessor
    // (in) / successor (out) of a mapped node; 0 before that.
    node_id* in_1;
    node_id* in_2;
    node_id* out_1;
    node_id* out_2;
    node_id* order;
    Graph* g1;
    Graph* g2;
    int n1, n2;
    long* share_count;
};
