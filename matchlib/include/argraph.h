#pragma once

// Attributed relational graphs: the directed graphs the matching library
// searches, the loader interface they are built from, and the comparators and
// destroyers that give meaning to their untyped node and edge attributes.

#include "matchlib_assert.h"

// Node index. A graph holds at most 65535 nodes, numbered densely from 0.
typedef unsigned short node_id;

// Stands for "no node"; never a valid node index.
const node_id NULL_NODE = 0xFFFF;

// Prints "ERROR: ", the printf-formatted message and a newline on standard
// error, then ends the process with exit status 1. Never returns.
[[noreturn]] void error(const char* msg, ...) __attribute__((format(printf, 1, 2)));

// A source of a graph, read once by the ARGraph_impl constructor. Each node's
// out-edges must be delivered in strictly ascending target order.
class GraphFeed {
public:
    virtual ~GraphFeed() {}
    virtual int NodeCount() = 0;
    virtual void* GetNodeAttr(node_id node) = 0;
    virtual int OutEdgeCount(node_id node) = 0;
    // Returns the target of the i-th out-edge of node and stores the edge's
    // attribute through pattr.
    virtual node_id GetOutEdge(node_id node, int i, void** pattr) = 0;
};

// Releases attributes a graph owns.
class AttrDestroyer {
public:
    virtual ~AttrDestroyer() {}
    virtual void destroy(void* attr) = 0;
};

// Decides whether two attributes are compatible. Graphs call it with the
// pattern's attribute first.
class AttrComparator {
public:
    virtual ~AttrComparator() {}
    virtual bool compatible(void* attr1, void* attr2) = 0;
};

// Destroys through a plain function; a null function releases nothing.
class FunctionAttrDestroyer : public AttrDestroyer {
public:
    explicit FunctionAttrDestroyer(void (*f)(void*)) : func(f) {}
    void destroy(void* attr) override;

private:
    void (*func)(void*);
};

// Compares through a plain function; a null function finds everything
// compatible.
class FunctionAttrComparator : public AttrComparator {
public:
    explicit FunctionAttrComparator(bool (*f)(void*, void*)) : func(f) {}
    bool compatible(void* attr1, void* attr2) override;

private:
    bool (*func)(void*, void*);
};

class ARGraph_impl;

// Receives one edge as (source, target) with its attribute.
typedef void (*edge_visitor)(ARGraph_impl* g, node_id source, node_id target, void* attr,
                             void* param);

// A directed graph with fixed topology and an untyped attribute on every node
// and edge. Adjacency lives in per-node arrays: out-lists strictly ascending,
// in-lists ascending, so degrees and neighbours are array reads and edge
// tests are binary searches. Owns the comparators and destroyers installed in
// it; applies the destroyers to every attribute when it is destroyed.
class ARGraph_impl {
public:
    // Builds the graph from the loader, which is read here and not retained.
    // Ends the process through error() for more than 65535 nodes, more than
    // 32767 edges in either direction at one node, a target that is no node,
    // or a failed allocation.
    explicit ARGraph_impl(GraphFeed* loader);
    virtual ~ARGraph_impl();

    ARGraph_impl(const ARGraph_impl&) = delete;
    ARGraph_impl& operator=(const ARGraph_impl&) = delete;

    int NodeCount() const { return n; }

    void* GetNodeAttr(node_id i) const {
        MATCHLIB_ASSERT(i<n);
        return attr[i];
    }
    void SetNodeAttr(node_id i, void* new_attr, bool destroyOld);

    int InEdgeCount(node_id node) const {
        MATCHLIB_ASSERT(node<n);
        return in_count[node];
    }
    int OutEdgeCount(node_id node) const {
        MATCHLIB_ASSERT(node<n);
        return out_count[node];
    }
    // In-degree plus out-degree; a self-loop counts in both.
    int EdgeCount(node_id node) const { return InEdgeCount(node) + OutEdgeCount(node); }

    // Source of the i-th edge entering node. node < NodeCount() and
    // 0 <= i < InEdgeCount(node) are the caller's duty.
    node_id GetInEdge(node_id node, int i) const { return in[node][i]; }
    node_id GetInEdge(node_id node, int i, void** pattr) const {
        *pattr = in_attr[node][i];
        return in[node][i];
    }
    // Target of the i-th edge leaving node, in ascending target order.
    node_id GetOutEdge(node_id node, int i) const { return out[node][i]; }
    node_id GetOutEdge(node_id node, int i, void** pattr) const {
        *pattr = out_attr[node][i];
        return out[node][i];
    }

    // Whether the edge n1 -> n2 exists; if so and pattr is not null, stores
    // its attribute there. Leaves *pattr untouched for a missing edge.
    bool HasEdge(node_id n1, node_id n2, void** pattr) const {
        MATCHLIB_ASSERT(n1<n);
        MATCHLIB_ASSERT(n2<n);
        int k = FindInList(out[n1], out_count[n1], n2);
        if (k < 0)
            return false;
        if (pattr)
            *pattr = out_attr[n1][k];
        return true;
    }
    bool HasEdge(node_id n1, node_id n2) const { return HasEdge(n1, n2, nullptr); }

    // Attribute of the edge n1 -> n2, or null when there is no such edge.
    void* GetEdgeAttr(node_id n1, node_id n2) const {
        void* a = nullptr;
        HasEdge(n1, n2, &a);
        return a;
    }
    // Replaces the attribute of the edge n1 -> n2 in its out-list and in-list
    // copies; error() when the edge does not exist.
    void SetEdgeAttr(node_id n1, node_id n2, void* new_attr, bool destroyOld);

    virtual bool CompatibleNode(void* attr1, void* attr2) {
        return node_comparator == nullptr || node_comparator->compatible(attr1, attr2);
    }
    virtual bool CompatibleEdge(void* attr1, void* attr2) {
        return edge_comparator == nullptr || edge_comparator->compatible(attr1, attr2);
    }

    // The graph takes ownership of what it is given and deletes what it
    // replaces; null uninstalls.
    void SetNodeDestroyer(AttrDestroyer* dest);
    void SetEdgeDestroyer(AttrDestroyer* dest);
    void SetNodeComparator(AttrComparator* comp);
    void SetEdgeComparator(AttrComparator* comp);
    void SetNodeDestroy(void (*destroy)(void*));
    void SetEdgeDestroy(void (*destroy)(void*));
    void SetNodeCompat(bool (*compat)(void*, void*));
    void SetEdgeCompat(bool (*compat)(void*, void*));

    void VisitInEdges(node_id node, edge_visitor vis, void* param);
    void VisitOutEdges(node_id node, edge_visitor vis, void* param);
    // Entering edges first, then leaving ones: a self-loop is visited twice.
    void VisitEdges(node_id node, edge_visitor vis, void* param);

protected:
    virtual void DestroyNode(void* attr);
    virtual void DestroyEdge(void* attr);

private:
    // Binary search of an ascending list; the index of node, or -1.
    static int FindInList(const node_id* list, int len, node_id node) {
        unsigned lo = 0, hi = static_cast<unsigned>(len);
        while (lo < hi) {
            unsigned mid = (lo + hi) / 2;
            if (list[mid] < node)
                lo = mid + 1;
            else if (list[mid] > node)
                hi = mid;
            else
                return static_cast<int>(mid);
        }
        return -1;
    }

    int n;
    void** attr;
    short* in_count;
    node_id** in;
    void*** in_attr;
    short* out_count;
    node_id** out;
    void*** out_attr;
    AttrDestroyer* node_destroyer;
    AttrDestroyer* edge_destroyer;
    AttrComparator* node_comparator;
    AttrComparator* edge_comparator;
};

// The name the search state and the node ordering use for ARGraph_impl.
typedef ARGraph_impl Graph;

// A graph typed by its node and edge attribute types; the types document
// what the untyped attributes hold.
template <class Node, class Edge>
class ARGraph : public ARGraph_impl {
public:
    explicit ARGraph(GraphFeed* loader) : ARGraph_impl(loader) {}

    bool CompatibleEdge(void* attr1, void* attr2) override {
        return ARGraph_impl::CompatibleEdge(attr1, attr2);
    }
};
