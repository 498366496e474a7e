/*
 * Keeps an editable graph as a linked list of nodes in ascending id order, each holding a linked
 * list of out-edges in ascending target order. Node ids stay dense from 0 to count - 1, because
 * inserting appends the next id and deleting renumbers the later nodes. lastNode and lastEdge
 * remember where earlier calls ended, so ascending loads and scans continue from there instead of
 * from the head. An edge's pos caches its index in its list, with -1 for unknown, and edits that
 * shift a list must reset it. Bad arguments end the process through error().
 */
#include "argedit.h"

#include "detail/checked_new.h"

using matchlib_detail::checked_new;

ARGEdit::ARGEdit() : count(0), nodes(nullptr), lastNode(nullptr), lastEdge(nullptr) {}

namespace {

// Copies nodes, then each node's out-edges, from any source with the loader
// queries (a loader or a graph). The counts are asked again before each step.
template <class Source>
void copy_graph(ARGEdit& dest, Source& source) {
    // Nodes go first because InsertEdge rejects a source id that is not in the list yet.
    for (int n = 0; n < source.NodeCount(); n++)
        dest.InsertNode(source.GetNodeAttr(static_cast<node_id>(n)));
    // Attribute pointers are handed over as the source returns them; nothing here duplicates what
    // they point to.
    for (int n = 0; n < source.NodeCount(); n++) {
        node_id id1 = static_cast<node_id>(n);
        for (int i = 0; i < source.OutEdgeCount(id1); i++) {
            void* attr;
            node_id id2 = source.GetOutEdge(id1, i, &attr);
            dest.InsertEdge(id1, id2, attr);
        }
    }
}

}  // namespace

ARGEdit::ARGEdit(GraphFeed& g) : ARGEdit() { copy_graph(*this, g); }

ARGEdit::ARGEdit(ARGEdit& g) : ARGEdit() { copy_graph<GraphFeed>(*this, g); }

ARGEdit::ARGEdit(ARGraph_impl& g) : ARGEdit() { copy_graph(*this, g); }

// Frees the nodes and edges only. Attributes are not passed to destroyNodeAttr or destroyEdgeAttr,
// unlike in DeleteNode and DeleteEdge.
ARGEdit::~ARGEdit() {
    while (nodes != nullptr) {
        nNode* node = nodes;
        nodes = node->next;
        while (node->edges != nullptr) {
            eNode* edge = node->edges;
            node->edges = edge->next;
            delete edge;
        }
        delete node;
    }
}

int ARGEdit::NodeCount() { return count; }

// Returns the first node whose id is not below the one asked for, or null past the end, so callers
// must still compare ids. With lastNode at 7, seeking 9 walks on from 7, while seeking 4 restarts
// at the head.
ARGEdit::nNode* ARGEdit::SeekNode(node_id id) {
    nNode* node = (lastNode != nullptr && lastNode->id <= id) ? lastNode : nodes;
    while (node != nullptr && node->id < id)
        node = node->next;
    return node;
}

ARGEdit::nNode* ARGEdit::FindNode(node_id id) {
    nNode* node = SeekNode(id);
    if (node == nullptr || node->id != id)
        error("Inconsistent data");
    return node;
}

void* ARGEdit::GetNodeAttr(node_id id) { return FindNode(id)->attr; }

int ARGEdit::OutEdgeCount(node_id id) { return FindNode(id)->count; }

node_id ARGEdit::GetOutEdge(node_id id, int i, void** pattr) {
    nNode* node = FindNode(id);
    if (i < 0)
        error("Inconsistent data");
    eNode* edge = node->edges;
    int pos = 0;
    // Resumes from the last edge if it belongs to this node, has a known index and is not past i.
    // After index 4, asking for 5 takes one step, while asking for 2 restarts at the head.
    if (lastEdge != nullptr && lastEdge->from == id && lastEdge->pos >= 0 && lastEdge->pos <= i) {
        edge = lastEdge;
        pos = lastEdge->pos;
    }
    while (pos < i) {
        if (edge == nullptr)
            error("Inconsistent data");
        edge->pos = pos;
        pos++;
        edge = edge->next;
    }
    if (edge == nullptr)
        error("Inconsistent data");
    // Stamping the returned edge too lets the next index continue from it.
    edge->pos = i;
    if (pattr != nullptr)
        *pattr = edge->attr;
    lastNode = node;
    lastEdge = edge;
    return edge->to;
}

node_id ARGEdit::InsertNode(void* attr) {
    // count doubles as the next id, so this keeps NULL_NODE from being given to a node.
    if (count == NULL_NODE)
        error("ARGEdit::InsertNode: node %d is beyond the limit of %d nodes", count, NULL_NODE);
    nNode* node = checked_new<nNode>();
    node->id = static_cast<node_id>(count);
    node->count = 0;
    node->attr = attr;
    node->edges = nullptr;
    count++;

    // While loading, lastNode is the tail, so an append links without walking the list.
    nNode* prev = (lastNode != nullptr && lastNode->id < node->id) ? lastNode : nullptr;
    nNode* next = prev != nullptr ? prev->next : nodes;
    while (next != nullptr && next->id < node->id) {
        prev = next;
        next = next->next;
    }
    node->next = next;
    if (prev != nullptr)
        prev->next = node;
    else
        nodes = node;
    lastNode = node;
    return node->id;
}

void ARGEdit::ForgetPositions(eNode* e) {
    for (; e != nullptr; e = e->next)
        e->pos = -1;
}

void ARGEdit::InsertEdge(node_id id1, node_id id2, void* attr) {
    nNode* source = SeekNode(id1);
    if (source == nullptr || source->id != id1)
        error("Bad param 1 in ARGEdit::InsertEdge: %d", id1);

    // The cached edge must lie strictly before id2. If it equals id2, the walk restarts at the
    // head and still meets the duplicate.
    eNode* prev =
        (lastEdge != nullptr && lastEdge->from == id1 && lastEdge->to < id2) ? lastEdge : nullptr;
    eNode* next = prev != nullptr ? prev->next : source->edges;
    // In a list 2, 5, 9, inserting 7 stops with prev at 5 and next at 9; inserting 5 stops with
    // next at 5 and is rejected. The target need not exist as a node at this point.
    while (next != nullptr && next->to < id2) {
        prev = next;
        next = next->next;
    }
    if (next != nullptr && next->to == id2)
        error("Bad param 2 in ARGEdit::InsertEdge: %d", id2);

    eNode* edge = checked_new<eNode>();
    edge->from = id1;
    edge->to = id2;
    edge->pos = -1;
    edge->attr = attr;
    edge->next = next;
    if (prev != nullptr)
        prev->next = edge;
    else
        source->edges = edge;
    source->count++;
    // An ascending append has nothing after it, so this stays constant time.
    ForgetPositions(next);
    lastNode = source;
    lastEdge = edge;
}

void ARGEdit::DeleteEdge(node_id id1, node_id id2) {
    nNode* source = SeekNode(id1);
    if (source == nullptr || source->id != id1)
        error("Bad param in ARGEdit::DeleteEdge");

    eNode* prev =
        (lastEdge != nullptr && lastEdge->from == id1 && lastEdge->to < id2) ? lastEdge : nullptr;
    eNode* edge = prev != nullptr ? prev->next : source->edges;
    while (edge != nullptr && edge->to < id2) {
        prev = edge;
        edge = edge->next;
    }
    if (edge == nullptr || edge->to != id2)
        error("Bad param in ARGEdit::DeleteEdge");

    if (prev != nullptr)
        prev->next = edge->next;
    else
        source->edges = edge->next;
    ForgetPositions(edge->next);
    destroyEdgeAttr(edge->attr);
    delete edge;
    source->count--;
    lastNode = source;
    // The removed edge may have been lastEdge, so the cache moves to its predecessor, or to null
    // if it was first.
    lastEdge = prev;
}

void ARGEdit::DeleteNode(node_id id) {
    // Only a node strictly before id can serve as the start, since unlinking needs the
    // predecessor.
    nNode* prev = (lastNode != nullptr && lastNode->id < id) ? lastNode : nullptr;
    nNode* node = prev != nullptr ? prev->next : nodes;
    while (node != nullptr && node->id < id) {
        prev = node;
        node = node->next;
    }
    if (node == nullptr || node->id != id)
        error("Bad param in ARGEdit::DeleteNode");

    while (node->edges != nullptr) {
        eNode* edge = node->edges;
        node->edges = edge->next;
        destroyEdgeAttr(edge->attr);
        delete edge;
    }
    // lastEdge may point to an edge just freed, or to one freed in the loop below.
    lastEdge = nullptr;
    destroyNodeAttr(node->attr);
    if (prev != nullptr)
        prev->next = node->next;
    else
        nodes = node->next;
    delete node;
    count--;

    // Renumber the later nodes and drop the edges that entered the deleted
    // one; every list may shift, so every stamp is forgotten.
    for (nNode* other = nodes; other != nullptr; other = other->next) {
        if (other->id > id)
            other->id--;
        // link addresses the pointer that leads to the current edge, so removing the first edge
        // needs no special case. When node 3 is deleted, edge 5 -> 3 disappears and 5 -> 6 becomes
        // 4 -> 5.
        eNode** link = &other->edges;
        while (*link != nullptr) {
            eNode* edge = *link;
            if (edge->to == id) {
                *link = edge->next;
                destroyEdgeAttr(edge->attr);
                delete edge;
                other->count--;
                continue;
            }
            if (edge->from > id)
                edge->from--;
            if (edge->to > id)
                edge->to--;
            edge->pos = -1;
            link = &edge->next;
        }
    }
    // prev has a lower id than the deleted node, so renumbering did not touch it.
    lastNode = prev;
}

void ARGEdit::destroyNodeAttr(void*) {}

void ARGEdit::destroyEdgeAttr(void*) {}
