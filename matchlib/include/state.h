#pragma once

#include "argraph.h"

// A state of a depth-first matching search: a partial mapping of the pattern
// graph into the target graph. The match drivers walk any state kind through
// this interface: on a state IsGoal, then IsDead, then NextPair calls each
// fed the previous result; for each feasible pair Clone, AddPair on the
// clone, the search below it, BackTrack on the clone and its destruction,
// before the next NextPair on the parent.
class State {
public:
    virtual ~State() {}
    virtual Graph* GetGraph1() = 0;
    virtual Graph* GetGraph2() = 0;
    // Stores the candidate pair that follows (prev_n1, prev_n2); NULL_NODE
    // in both asks for the first. False when there is none left.
    virtual bool NextPair(node_id* pn1, node_id* pn2, node_id prev_n1, node_id prev_n2) = 0;
    virtual bool IsFeasiblePair(node_id node1, node_id node2) = 0;
    virtual void AddPair(node_id node1, node_id node2) = 0;
    virtual bool IsGoal() = 0;
    virtual bool IsDead() = 0;
    virtual int CoreLen() = 0;
    // Writes the mapping as parallel arrays, ascending by pattern node;
    // CoreLen() entries each.
    virtual void GetCoreSet(node_id* c1, node_id* c2) = 0;
    // A new heap state that starts from this one's mapping; the caller owns it.
    virtual State* Clone() = 0;
    // Undoes the pair AddPair added to this object.
    virtual void BackTrack() {}
};
