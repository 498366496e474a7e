#pragma once

#include "argraph.h"

// An editable graph loader: nodes in a list by ascending number, each node's
// out-edges in a list by strictly ascending target, so what it delivers is
// exactly what the ARGraph_impl constructor needs. A node cursor and an edge
// cursor make appending nodes, appending a node's edges in ascending target
// order and reading everything in order cost constant time per step.
// Attributes pass through unchanged and are not owned; only the deletion
// operations hand what they remove to the release hooks. Every failure ends
// the process through error().
class ARGEdit : public GraphFeed {
public:
    ARGEdit();
    // Copies the nodes, edges and attribute pointers of a loader or a graph.
    explicit ARGEdit(GraphFeed& g);
    explicit ARGEdit(ARGraph_impl& g);
    // Copying an editor copies its lists, as for any other loader.
    ARGEdit(ARGEdit& g);
    ARGEdit& operator=(const ARGEdit&) = delete;
    // Releases the records; never calls the release hooks.
    ~ARGEdit() override;

    int NodeCount() override;
    void* GetNodeAttr(node_id id) override;
    int OutEdgeCount(node_id id) override;
    // The i-th out-edge of id in ascending target order; a null pattr stores
    // nothing.
    node_id GetOutEdge(node_id id, int i, void** pattr) override;

    // Appends a node and returns its number; refuses a 65536th node.
    node_id InsertNode(void* attr);
    // Adds id1 -> id2; id2 need not be a node yet, but the edge must be new.
    void InsertEdge(node_id id1, node_id id2, void* attr);
    // Removes the node, its out-edges and every edge entering it; the nodes
    // after it move down one number.
    void DeleteNode(node_id id);
    void DeleteEdge(node_id id1, node_id id2);

protected:
    struct eNode {
        node_id from;
        node_id to;
        int pos;  // index in the source's list when stamped by a read, else -1
        void* attr;
        eNode* next;
    };
    struct nNode {
        node_id id;
        int count;
        void* attr;
        nNode* next;
        eNode* edges;
    };

    virtual void destroyNodeAttr(void* attr);
    virtual void destroyEdgeAttr(void* attr);

    int count;
    nNode* nodes;
    nNode* lastNode;
    eNode* lastEdge;

private:
    // The node numbered id, searched from the node cursor when it is not
    // past id; error("Inconsistent data") when there is none.
    nNode* FindNode(node_id id);
    // The node numbered id or the first one above it, or null.
    nNode* SeekNode(node_id id);
    // Forgets the index stamps from e onwards, after their indices shifted.
    static void ForgetPositions(eNode* e);
};
