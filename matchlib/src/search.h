#pragma once

// The depth-first workers of the match drivers, over the state kind S. With
// S = State they search any state kind through virtual calls; with a final
// state class the calls are direct, and the instantiations compiled beside
// that class's operations inline all of them (flatten): the search spends its
// time in many short calls per candidate pair.
//
// The workers do not recurse: the level being searched lives in locals, its
// ancestors in a SearchStack, so the depth of the search (one level per
// pattern node, up to 65,535) does not depend on the size of the thread's
// stack. They call the states in exactly the order of a recursive search: on
// each state IsGoal, then IsDead, then NextPair fed its previous result; for
// each feasible pair Clone, AddPair on the clone, the search below it,
// BackTrack on the clone and its destruction, before the parent's next
// NextPair.

#include <cstddef>

#include "argraph.h"
#include "detail/checked_new.h"
#include "match.h"
#include "state.h"
#include "vf2_mono_state.h"

namespace matchlib_detail {

// The ancestors of the level being searched: each one's state and the pair
// its NextPair last returned, the one whose clone is being searched below.
template <class S>
class SearchStack {
public:
    struct Frame {
        S* state;
        node_id n1, n2;
    };

    SearchStack() : frames(local), capacity(local_capacity), size(0) {}
    SearchStack(const SearchStack&) = delete;
    SearchStack& operator=(const SearchStack&) = delete;
    ~SearchStack() {
        if (frames != local)
            delete[] frames;
    }

    bool empty() const { return size == 0; }

    void push(S* state, node_id n1, node_id n2) {
        if (size == capacity)
            grow();
        frames[size++] = Frame{state, n1, n2};
    }

    Frame pop() { return frames[--size]; }

private:
    // Searches of small patterns keep their frames here, without allocating.
    static constexpr std::size_t local_capacity = 64;

    // Out of line: deeper searches come here once, when their frames move to
    // the heap, sized for one level per pattern node; a state kind that
    // searches deeper than that doubles the room. Ends the process through
    // error("Out of memory") when memory runs out, as the library's checked
    // allocations do.
    __attribute__((noinline, cold)) void grow() {
        std::size_t wanted = 2 * capacity;
        if (frames == local) {
            // The bottom frame holds the root state, whose pattern bounds the
            // depth: one pair per pattern node, the goal never pushed.
            std::size_t pattern_nodes =
                static_cast<std::size_t>(frames[0].state->GetGraph1()->NodeCount());
            if (pattern_nodes + 1 > wanted)
                wanted = pattern_nodes + 1;
        }
        Frame* moved = checked_new_array<Frame>(wanted);
        for (std::size_t i = 0; i < size; i++)
            moved[i] = frames[i];
        if (frames != local)
            delete[] frames;
        frames = moved;
        capacity = wanted;
    }

    Frame* frames;
    std::size_t capacity;
    std::size_t size;
    Frame local[local_capacity];
};

// Depth first from s0 to the first complete match; stores it through pn, c1
// and c2 and returns true, or returns false and touches nothing. s0 itself is
// never extended.
template <class S>
__attribute__((flatten)) bool match(int* pn, node_id* c1, node_id* c2, S* s0) {
    if (s0->IsGoal()) {
        *pn = s0->CoreLen();
        s0->GetCoreSet(c1, c2);
        return true;
    }
    if (s0->IsDead())
        return false;

    SearchStack<S> ancestors;
    S* s = s0;
    node_id n1 = NULL_NODE, n2 = NULL_NODE;
    bool found = false;
    for (;;) {
        // The state whose search is over: a clone that was a goal or dead,
        // or the level being searched, exhausted or unwound after the goal.
        S* done;
        if (!found && s->NextPair(&n1, &n2, n1, n2)) {
            if (!s->IsFeasiblePair(n1, n2))
                continue;
            S* s1 = s->Clone();
            s1->AddPair(n1, n2);
            if (s1->IsGoal()) {
                *pn = s1->CoreLen();
                s1->GetCoreSet(c1, c2);
                found = true;
            } else if (!s1->IsDead()) {
                ancestors.push(s, n1, n2);
                s = s1;
                n1 = NULL_NODE;
                n2 = NULL_NODE;
                continue;
            }
            done = s1;
        } else {
            if (ancestors.empty())
                return found;
            done = s;
            typename SearchStack<S>::Frame parent = ancestors.pop();
            s = parent.state;
            n1 = parent.n1;
            n2 = parent.n2;
        }
        done->BackTrack();
        delete done;
    }
}

// How many feasible pairs pass between two calls of a search's interrupt.
constexpr int interrupt_interval = 4096;

// Depth first from s0, handing each complete match to vis and counting it
// through pcount; true as soon as vis, or the interrupt when there is one,
// asks to stop. s0 itself is never extended.
template <class S>
__attribute__((flatten)) bool match(node_id* c1, node_id* c2, match_visitor vis, void* usr_data,
                                    S* s0, int* pcount, search_interrupt interrupt, void* interrupt_data) {
    if (s0->IsGoal()) {
        ++*pcount;
        int n = s0->CoreLen();
        s0->GetCoreSet(c1, c2);
        return vis(n, c1, c2, usr_data);
    }
    if (s0->IsDead())
        return false;

    SearchStack<S> ancestors;
    S* s = s0;
    node_id n1 = NULL_NODE, n2 = NULL_NODE;
    bool stop = false;
    int until_interrupt = interrupt_interval;
    for (;;) {
        // The state whose search is over: a clone that was a goal or dead,
        // or the level being searched, exhausted or unwound after the stop.
        S* done;
        if (!stop && s->NextPair(&n1, &n2, n1, n2)) {
            if (!s->IsFeasiblePair(n1, n2))
                continue;
            if (interrupt && --until_interrupt == 0) {
                until_interrupt = interrupt_interval;
                if (interrupt(interrupt_data)) {
                    stop = true;
                    continue;
                }
            }
            S* s1 = s->Clone();
            s1->AddPair(n1, n2);
            if (s1->IsGoal()) {
                ++*pcount;
                int n = s1->CoreLen();
                s1->GetCoreSet(c1, c2);
                stop = vis(n, c1, c2, usr_data);
            } else if (!s1->IsDead()) {
                ancestors.push(s, n1, n2);
                s = s1;
                n1 = NULL_NODE;
                n2 = NULL_NODE;
                continue;
            }
            done = s1;
        } else {
            if (ancestors.empty())
                return stop;
            done = s;
            typename SearchStack<S>::Frame parent = ancestors.pop();
            s = parent.state;
            n1 = parent.n1;
            n2 = parent.n2;
        }
        done->BackTrack();
        delete done;
    }
}

// Instantiated in the VF2MonoState module, where its operations are defined.
extern template bool match(int*, node_id*, node_id*, VF2MonoState*);
extern template bool match(node_id*, node_id*, match_visitor, void*, VF2MonoState*, int*, search_interrupt, void*);

}  // namespace matchlib_detail
