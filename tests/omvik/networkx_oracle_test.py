#!/usr/bin/python3
"""omvik's matches on edge-labelled graphs against networkx's matcher.

usage: networkx_oracle_test.py OMVIK

A generated collection (fixed seed) of graphs with four node labels and four
edge labels, some edges left unlabelled, and a table of queries drawn from
its graphs (so that most match) and at random, some of whose edges are left
unlabelled: for every query, the number of mappings omvik finds in each
graph (`--count`) equals the number of
GraphMatcher(G, Q, node_match, edge_match).subgraph_monomorphisms_iter()
gives, an unlabelled query edge meeting any edge and a labelled one only an
edge of its label. Exits 77 (skipped) where networkx is missing."""
import os, random, subprocess, sys, tempfile

try:
    import networkx as nx
    from networkx.algorithms import isomorphism
except ImportError:
    sys.exit(77)

NODE_LABELS = ["A", "B", "C", "D"]
EDGE_LABELS = ["-", "=", ":", "ar%20x"]


def random_graph(rng, nodes, edges, unlabelled_share):
    g = nx.Graph()
    for i in range(nodes):
        g.add_node(i, label=rng.choice(NODE_LABELS))
    for _ in range(edges):
        a, b = rng.randrange(nodes), rng.randrange(nodes)
        if a != b and not g.has_edge(a, b):
            g.add_edge(a, b, label=None if rng.random() < unlabelled_share else rng.choice(EDGE_LABELS))
    return g


def planted_query(rng, g, size):
    """A connected piece of g, renumbered, with some edge labels dropped."""
    start = rng.randrange(g.number_of_nodes())
    picked = [start]
    while len(picked) < size:
        frontier = [n for p in picked for n in g.neighbors(p) if n not in picked]
        if not frontier:
            break
        picked.append(rng.choice(frontier))
    q = nx.Graph()
    index = {n: i for i, n in enumerate(picked)}
    for n in picked:
        q.add_node(index[n], label=g.nodes[n]["label"])
    for a, b, data in g.subgraph(picked).edges(data=True):
        q.add_edge(index[a], index[b], label=None if rng.random() < 0.2 else data["label"])
    return q


def text(graphs):
    out = []
    for i, g in enumerate(graphs):
        out.append(f"#g{i} {g.number_of_nodes()} " + " ".join(g.nodes[n]["label"] for n in sorted(g.nodes)))
        out.append(str(g.number_of_edges()))
        for a, b, data in g.edges(data=True):
            out.append(f"{a} {b}" + ("" if data["label"] is None else ":" + data["label"]))
    return "\n".join(out) + "\n"


def expected(g, q):
    matcher = isomorphism.GraphMatcher(
        g, q, node_match=lambda x, y: x["label"] == y["label"],
        edge_match=lambda x, y: y["label"] is None or x["label"] == y["label"])
    return sum(1 for _ in matcher.subgraph_monomorphisms_iter())


def main():
    omvik = sys.argv[1]
    rng = random.Random(20)
    graphs = [random_graph(rng, rng.randint(4, 12), rng.randint(4, 20), 0.15) for _ in range(80)]
    queries = [planted_query(rng, rng.choice(graphs), rng.randint(2, 5)) for _ in range(30)]
    queries += [random_graph(rng, rng.randint(2, 4), rng.randint(1, 4), 0.3) for _ in range(10)]
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        db, qfile = os.path.join(scratch, "db.txt"), os.path.join(scratch, "q.txt")
        with open(db, "w") as f:
            f.write(text(graphs))
        with open(qfile, "w") as f:
            f.write(text(queries))
        run = subprocess.run([omvik, "query", "--build", "-q", db, qfile, "--count"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if run.returncode not in (0, 1):
            sys.exit(f"omvik query: status {run.returncode}: {run.stderr}")
        counts = {(int(q), int(g)): int(c) for q, g, c in (line.split("\t") for line in run.stdout.splitlines())}
        matched = 0
        for qi, q in enumerate(queries):
            for gi, g in enumerate(graphs):
                want, got = expected(g, q), counts.get((qi, gi), 0)
                matched += want > 0
                if want != got:
                    failures += 1
                    print(f"query {qi} graph {gi}: omvik {got}, networkx {want}")
    print(f"{len(queries)} queries on {len(graphs)} graphs, {matched} pairs with a match: {failures} disagreements")
    return 1 if failures else 0


sys.exit(main())
