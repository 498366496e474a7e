/*
 * Builds a graph from a GraphFeed, after which only its attributes and helper objects can be
 * replaced here. Each edge is stored twice, in its source's out-list and its target's in-list,
 * with parallel arrays holding the same attribute pointer. The constructor copies the out-lists
 * while counting in-degrees, then derives the in-lists from them. Edge lookups depend on ascending
 * lists. The graph owns its destroyers and comparators, and its destructor passes the attributes
 * to the destroyers before deleting them.
 */
#include "argraph.h"

#include <cstddef>

#include "detail/checked_new.h"

using matchlib_detail::checked_new;
using matchlib_detail::checked_new_array;

namespace {

// With 65535 nodes the highest id is 65534, which still fits a 16-bit node number.
const int max_nodes = 65535;
// Degrees are stored as short, so this is the largest count an entry can hold.
const int max_degree = 32767;

}  // namespace

// A null function makes this a no-op, leaving attributes to their owner.
void FunctionAttrDestroyer::destroy(void* attr) {
    if (func != nullptr)
        func(attr);
}

// Without a function every pair of attributes counts as compatible.
bool FunctionAttrComparator::compatible(void* attr1, void* attr2) {
    return func == nullptr || func(attr1, attr2);
}

// The loader is only queried during construction and no pointer to it is kept. Attribute pointers
// are stored as received.
ARGraph_impl::ARGraph_impl(GraphFeed* loader)
    : node_destroyer(nullptr),
      edge_destroyer(nullptr),
      node_comparator(nullptr),
      edge_comparator(nullptr) {
    n = loader->NodeCount();
    if (n < 0 || n > max_nodes)
        error("ARGraph_impl: node count %d outside the limit of 0 to %d", n, max_nodes);

    attr = checked_new_array<void*>(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++)
        attr[i] = loader->GetNodeAttr(static_cast<node_id>(i));

    in_count = checked_new_array<short>(static_cast<std::size_t>(n));
    out_count = checked_new_array<short>(static_cast<std::size_t>(n));
    in = checked_new_array<node_id*>(static_cast<std::size_t>(n));
    out = checked_new_array<node_id*>(static_cast<std::size_t>(n));
    in_attr = checked_new_array<void**>(static_cast<std::size_t>(n));
    out_attr = checked_new_array<void**>(static_cast<std::size_t>(n));

    bool strictly_ascending = true;
    for (int i = 0; i < n; i++) {
        node_id node = static_cast<node_id>(i);
        int count = loader->OutEdgeCount(node);
        if (count < 0 || count > max_degree)
            error("ARGraph_impl: node %d has %d out-edges, outside the limit of 0 to %d", i, count,
                  max_degree);
        out_count[i] = static_cast<short>(count);
        out[i] = checked_new_array<node_id>(static_cast<std::size_t>(count));
        out_attr[i] = checked_new_array<void*>(static_cast<std::size_t>(count));
        for (int k = 0; k < count; k++) {
            node_id target = loader->GetOutEdge(node, k, &out_attr[i][k]);
            // Must precede the in_count accesses below, which use target as an index.
            if (target >= n)
                error("ARGraph_impl: edge %d -> %d leads to no node of the %d nodes", i, target, n);
            // Tested before the increment, so the short counter cannot overflow.
            if (in_count[target] == max_degree)
                error("ARGraph_impl: node %d has more in-edges than the limit of %d", target,
                      max_degree);
            out[i][k] = target;
            in_count[target]++;
            // Equal neighbours count as a violation too: targets 1, 4, 4 clear the flag at the
            // second 4.
            if (k > 0 && target <= out[i][k - 1])
                strictly_ascending = false;
        }
    }

    // The in-degrees were counted up from zero, so they are never negative.
    for (int i = 0; i < n; i++) {
        in[i] = checked_new_array<node_id>(static_cast<std::size_t>(in_count[i]));
        in_attr[i] = checked_new_array<void*>(static_cast<std::size_t>(in_count[i]));
    }
    if (strictly_ascending) {
        // Every edge j -> i is found by a search of out[j] exactly when it is
        // in out[j]: appending the sources in increasing order gives the
        // same in-lists in time linear in the edges.
        int* filled = checked_new_array<int>(static_cast<std::size_t>(n));
        for (int j = 0; j < n; j++)
            for (int k = 0; k < out_count[j]; k++) {
                node_id target = out[j][k];
                // filled[target] is the next free slot of that in-list. With edges 0 -> 2 and 1 ->
                // 2, source 0 goes to slot 0 and source 1 to slot 1.
                int l = filled[target]++;
                in[target][l] = static_cast<node_id>(j);
                in_attr[target][l] = out_attr[j][k];
            }
        delete[] filled;
        return;
    }

    // Scanning sources in increasing order keeps every in-list ascending. A
    // loader whose out-lists are not strictly ascending makes a binary search
    // miss, so fewer sources are found than were counted.
    for (int i = 0; i < n; i++) {
        node_id node = static_cast<node_id>(i);
        int k = in_count[i];
        int l = 0;
        // Stops as soon as all counted sources are found, which also keeps l inside the arrays.
        for (int j = 0; j < n && l < k; j++) {
            node_id source = static_cast<node_id>(j);
            if (HasEdge(source, node)) {
                in[i][l] = source;
                in_attr[i][l] = GetEdgeAttr(source, node);
                l++;
            }
        }
        // A repeated target fails here: if node 0 lists 3 twice and nothing else enters 3,
        // in_count[3] is 2 but source 0 is found once, so l is 1 and the process aborts.
        MATCHLIB_ASSERT(l==k);
    }
}

// Destroyers run on every stored attribute, null ones included, so a destroy function must accept
// null if the loader supplied any. They are deleted last because the loops still call them.
ARGraph_impl::~ARGraph_impl() {
    for (int i = 0; i < n; i++) {
        // Each edge attribute is shared by both copies of the edge and is
        // released once, through the out-list.
        if (edge_destroyer != nullptr)
            for (int k = 0; k < out_count[i]; k++)
                edge_destroyer->destroy(out_attr[i][k]);
        delete[] in[i];
        delete[] in_attr[i];
        delete[] out[i];
        delete[] out_attr[i];
    }
    if (node_destroyer != nullptr)
        for (int i = 0; i < n; i++)
            node_destroyer->destroy(attr[i]);
    delete[] attr;
    delete[] in_attr;
    delete[] out_attr;
    delete[] in_count;
    delete[] in;
    delete[] out_count;
    delete[] out;
    delete node_destroyer;
    delete edge_destroyer;
    delete node_comparator;
    delete edge_comparator;
}

void ARGraph_impl::SetNodeAttr(node_id i, void* new_attr, bool destroyOld) {
    MATCHLIB_ASSERT(i<n);
    if (destroyOld)
        DestroyNode(attr[i]);
    attr[i] = new_attr;
}

// Both stored copies of the edge must receive the new pointer, or the in-list and out-list would
// disagree. The lookup comes before the release, so a missing edge ends the process with the old
// attribute untouched.
void ARGraph_impl::SetEdgeAttr(node_id n1, node_id n2, void* new_attr, bool destroyOld) {
    MATCHLIB_ASSERT(n1<n);
    MATCHLIB_ASSERT(n2<n);
    int k = FindInList(out[n1], out_count[n1], n2);
    if (k < 0)
        error("ARGraph_impl::SetEdgeAttr: non existent edge");
    if (destroyOld)
        DestroyEdge(out_attr[n1][k]);
    out_attr[n1][k] = new_attr;
    k = FindInList(in[n2], in_count[n2], n1);
    if (k < 0)
        error("ARGraph_impl::SetEdgeAttr: inconsistent graph state");
    in_attr[n2][k] = new_attr;
}

void ARGraph_impl::DestroyNode(void* attr_to_release) {
    if (node_destroyer != nullptr)
        node_destroyer->destroy(attr_to_release);
}

void ARGraph_impl::DestroyEdge(void* attr_to_release) {
    if (edge_destroyer != nullptr)
        edge_destroyer->destroy(attr_to_release);
}

namespace {

// Installs replacement in slot, deleting what it held; a slot given the
// object it already holds keeps it.
template <class T>
void replace_owned(T*& slot, T* replacement) {
    // Without this test, reinstalling the current object would delete it and leave the slot
    // dangling.
    if (slot == replacement)
        return;
    // The slot takes ownership, so a replacement must come from new and be given to one slot of
    // one graph only; a second owner would delete it again. Null simply empties the slot.
    delete slot;
    slot = replacement;
}

}  // namespace

void ARGraph_impl::SetNodeDestroyer(AttrDestroyer* dest) { replace_owned(node_destroyer, dest); }

void ARGraph_impl::SetEdgeDestroyer(AttrDestroyer* dest) { replace_owned(edge_destroyer, dest); }

void ARGraph_impl::SetNodeComparator(AttrComparator* comp) { replace_owned(node_comparator, comp); }

void ARGraph_impl::SetEdgeComparator(AttrComparator* comp) { replace_owned(edge_comparator, comp); }

// The wrapper object is owned by the graph; the function pointer may be null, which disables
// destruction.
void ARGraph_impl::SetNodeDestroy(void (*destroy)(void*)) {
    SetNodeDestroyer(checked_new<FunctionAttrDestroyer>(destroy));
}

void ARGraph_impl::SetEdgeDestroy(void (*destroy)(void*)) {
    SetEdgeDestroyer(checked_new<FunctionAttrDestroyer>(destroy));
}

void ARGraph_impl::SetNodeCompat(bool (*compat)(void*, void*)) {
    SetNodeComparator(checked_new<FunctionAttrComparator>(compat));
}

void ARGraph_impl::SetEdgeCompat(bool (*compat)(void*, void*)) {
    SetEdgeComparator(checked_new<FunctionAttrComparator>(compat));
}

// The visitor gets the edge as source then target, so node is passed second here and first in
// VisitOutEdges.
void ARGraph_impl::VisitInEdges(node_id node, edge_visitor vis, void* param) {
    MATCHLIB_ASSERT(node<n);
    for (int k = 0; k < in_count[node]; k++)
        vis(this, in[node][k], node, in_attr[node][k], param);
}

void ARGraph_impl::VisitOutEdges(node_id node, edge_visitor vis, void* param) {
    MATCHLIB_ASSERT(node<n);
    for (int k = 0; k < out_count[node]; k++)
        vis(this, node, out[node][k], out_attr[node][k], param);
}

// A self-loop is in both lists and is therefore visited twice.
void ARGraph_impl::VisitEdges(node_id node, edge_visitor vis, void* param) {
    VisitInEdges(node, vis, param);
    VisitOutEdges(node, vis, param);
}
