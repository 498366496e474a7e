"""Exact subgraph search in collections of small labelled graphs.

The engine of the omvik command, in Python: a Database opened as
``omvik query --build`` opens one, answered with the command's own runner,
the same answers in the same order.
"""

import json
import math
import os
import re

from . import _omvik
from ._omvik import DatabaseError, QueryError

__all__ = ["Database", "DatabaseError", "Graph", "Match", "QueryError", "read_graphs"]

# omvik-chem, which SMILES and SD files need, stands beside the extension.
_omvik.look_for_chem_helper_in(os.path.dirname(os.path.abspath(__file__)))

_UINT64_MAX = 2**64 - 1
_UNSIGNED_MAX = 2**32 - 1
# The text format's whitespace, which ends a token.
_WHITESPACE = re.compile(r"[\t\n\v\f\r ]")


def _escape_name(name):
    """A name as one token of the text format: whitespace and '%' as %XX."""
    return "".join("%%%02X" % ord(c) if c in "\t\n\v\f\r %" else c for c in name)


def _unescape_name(token):
    """The name a token stands for, as omvik's JSON output decodes it."""
    decoded = re.sub(rb"%(09|0A|0B|0C|0D|20|25)", lambda m: bytes([int(m.group(1), 16)]), token)
    return decoded.decode("utf-8", "replace")


def _label_text(label):
    return label.decode("utf-8", "surrogateescape")


def _count(name, value):
    """A count option as the command takes it: None, or 1 and more."""
    if value is None:
        return 0
    if isinstance(value, bool) or not isinstance(value, int) or not 1 <= value <= _UINT64_MAX:
        raise ValueError(f"{name}: expected a whole number from 1 to {_UINT64_MAX}, found {value!r}")
    return value


def _jobs(value):
    """Threads as -j takes them: every CPU this process may use by default, and at most."""
    cpus = len(os.sched_getaffinity(0)) or 1
    if value is None:
        return cpus
    if isinstance(value, bool) or not isinstance(value, int) or not 1 <= value <= _UNSIGNED_MAX:
        raise ValueError(f"jobs: expected a whole number from 1 to {_UNSIGNED_MAX}, found {value!r}")
    return min(value, cpus)


def _seconds(value):
    if value is None:
        return 0.0
    if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value) or not value > 0:
        raise ValueError(f"timeout: expected a number of seconds above 0, found {value!r}")
    return float(value)


# Bond types as omvik-chem labels them, and back.
_BOND_LABELS = {"SINGLE": "-", "DOUBLE": "=", "TRIPLE": "#", "AROMATIC": ":", "QUADRUPLE": "$"}


def _checked_label(what, label):
    if not isinstance(label, str) or not label or _WHITESPACE.search(label):
        raise ValueError(f"{what} is a non-empty string without whitespace, found {label!r}")
    return label


def _charge_text(charge):
    """The charge as SMILES writes it in brackets: "", "+", "-", "+2"."""
    if charge == 0:
        return ""
    return ("+" if charge > 0 else "-") + (str(abs(charge)) if abs(charge) > 1 else "")


def _element_and_charge(label):
    """"N+" -> ("N", 1), "Fe+3" -> ("Fe", 3), "C" -> ("C", 0): the inverse of
    an element and its _charge_text."""
    digits = label.rstrip("0123456789")
    if len(digits) < 2 or digits[-1] not in "+-":
        return label, 0
    size = int(label[len(digits):] or "1")
    return digits[:-1], size if digits[-1] == "+" else -size


class Graph:
    """A labelled undirected graph: a label per node (nodes numbered from 0),
    edges as (u, v) pairs or (u, v, label) where the edge carries a label,
    and a name. As a query, a node matches its label exactly, but a node of
    `any_charge` whose label carries no charge ("C", not "N+") matches its
    element at any charge where the database's labels carry the charge, as
    omvik query reads an atom of a SMILES query written without a charge."""

    __slots__ = ("labels", "edges", "name", "any_charge")

    def __init__(self, labels, edges=(), name="", any_charge=()):
        labels = tuple(_checked_label("a node label", label) for label in labels)
        checked = []
        for edge in edges:
            edge = tuple(edge)
            if len(edge) not in (2, 3):
                raise ValueError(f"an edge is (u, v) or (u, v, label), found {edge!r}")
            u, v = edge[0], edge[1]
            for end in (u, v):
                if isinstance(end, bool) or not isinstance(end, int) or not 0 <= end < len(labels):
                    raise ValueError(f"edge {edge!r}: nodes are numbered from 0 to {len(labels) - 1}")
            pair = (min(u, v), max(u, v))
            if len(edge) == 3 and edge[2] is not None:
                pair += (_checked_label(f"edge {edge!r}: an edge label", edge[2]),)
            checked.append(pair)
        if not isinstance(name, str):
            raise ValueError(f"a graph's name is a string, found {name!r}")
        any_charge = tuple(any_charge)
        for node in any_charge:
            if isinstance(node, bool) or not isinstance(node, int) or not 0 <= node < len(labels):
                raise ValueError(f"any_charge: nodes are numbered from 0 to {len(labels) - 1}, found {node!r}")
        any_charge = tuple(sorted(set(any_charge)))
        self.labels = labels
        self.edges = tuple(checked)
        self.name = name
        self.any_charge = any_charge

    @classmethod
    def _of(cls, data):
        name, labels, edges, edge_labels, labelled, any_charge = data
        if not labelled:
            raise QueryError(f"graph {_unescape_name(name)!r} has an edge to a node it does not declare")
        edges = [(u, v, _label_text(label)) if label else (u, v) for (u, v), label in zip(edges, edge_labels)]
        return cls([_label_text(label) for label in labels], edges, _unescape_name(name), any_charge)

    @classmethod
    def from_smiles(cls, smiles):
        """The graph omvik query --smiles makes of `smiles`, through omvik-chem:
        an atom written without a charge matches its element at any charge."""
        (graph,) = _omvik.graphs_of_smiles([smiles])
        return cls._of(graph)

    @classmethod
    def from_rdkit(cls, mol, bond_labels=True):
        """An RDKit molecule's heavy atoms, labelled by element and charge
        ("N+", "O-", "Fe+3"), and its bonds between them labelled by type
        (unless bond_labels=False), as omvik-chem reads a molecule. As a
        query, an atom without a charge matches its element at any charge,
        as RDKit matches it."""
        index = {}
        labels = []
        any_charge = []
        for atom in mol.GetAtoms():
            if atom.GetAtomicNum() != 1:
                index[atom.GetIdx()] = len(labels)
                if atom.GetFormalCharge() == 0:
                    any_charge.append(len(labels))
                labels.append(atom.GetSymbol() + _charge_text(atom.GetFormalCharge()))
        edges = []
        for bond in mol.GetBonds():
            u, v = bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()
            if u in index and v in index:
                kind = str(bond.GetBondType())
                edges.append((index[u], index[v], _BOND_LABELS.get(kind, kind) if bond_labels else None))
        name = mol.GetProp("_Name") if mol.HasProp("_Name") else ""
        return cls(labels, edges, name, any_charge)

    @classmethod
    def from_networkx(cls, graph, label="label", edge_label=None):
        """A networkx graph, its nodes numbered in its own order, each labelled
        by its attribute `label`."""
        if graph.is_directed() or graph.is_multigraph():
            raise ValueError("omvik's graphs are undirected, with one edge between two nodes at most")
        number = {node: i for i, node in enumerate(graph.nodes)}
        labels = []
        for node, attributes in graph.nodes(data=True):
            if label not in attributes:
                raise ValueError(f"node {node!r} has no attribute {label!r}")
            labels.append(str(attributes[label]))
        edges = []
        for u, v, attributes in graph.edges(data=True):
            label = attributes.get(edge_label) if edge_label else None
            edges.append((number[u], number[v], None if label is None else str(label)))
        return cls(labels, edges, str(graph.graph.get("name", "")))

    def to_networkx(self, label="label", edge_label="label"):
        """A networkx graph of the labels as they stand (any_charge is a
        query's, and stays behind)."""
        import networkx

        graph = networkx.Graph(name=self.name)
        graph.add_nodes_from((i, {label: text}) for i, text in enumerate(self.labels))
        graph.add_edges_from((u, v, {edge_label: rest[0]} if rest else {}) for u, v, *rest in self.edges)
        return graph

    def to_rdkit(self):
        """An RDKit molecule, unsanitized (omvik keeps molecules without
        valence checks), each bond of its edge's type, single where the edge
        has no label. An atom without a charge is neutral, which RDKit's
        matching, as any_charge, takes for any charge."""
        from rdkit import Chem

        table = Chem.GetPeriodicTable()
        mol = Chem.RWMol()
        for text in self.labels:
            element, charge = _element_and_charge(text)
            try:
                atom = Chem.Atom(table.GetAtomicNumber(element))
            except RuntimeError:
                raise ValueError(f"node label {text!r} is no element symbol") from None
            atom.SetFormalCharge(charge)
            mol.AddAtom(atom)
        types = {symbol: kind for kind, symbol in _BOND_LABELS.items()}
        for u, v, *rest in self.edges:
            kind = types.get(rest[0], rest[0]) if rest else "SINGLE"
            if kind not in Chem.BondType.names:
                raise ValueError(f"edge label {rest[0]!r} is no bond type")
            mol.AddBond(u, v, Chem.BondType.names[kind])
        mol.SetProp("_Name", self.name)
        return mol.GetMol()

    def text(self):
        """The graph in omvik's text format."""
        lines = ["#" + _escape_name(self.name), str(len(self.labels)), " ".join(self.labels), str(len(self.edges))]
        lines += [f"{u} {v}:{rest[0]}" if rest else f"{u} {v}" for u, v, *rest in self.edges]
        return "\n".join(lines) + "\n"

    def without_edge_labels(self):
        return Graph(self.labels, [edge[:2] for edge in self.edges], self.name, self.any_charge)

    def __len__(self):
        return len(self.labels)

    def __eq__(self, other):
        if not isinstance(other, Graph):
            return NotImplemented
        return (self.labels, sorted(self.edges), self.name, self.any_charge) == (
            other.labels, sorted(other.edges), other.name, other.any_charge)

    __hash__ = None

    def __repr__(self):
        named = f", name={self.name!r}" if self.name else ""
        if self.any_charge:
            named += f", any_charge={list(self.any_charge)!r}"
        if len(self.labels) <= 8 and len(self.edges) <= 8:
            return f"Graph(labels={list(self.labels)!r}, edges={list(self.edges)!r}{named})"
        return f"<omvik.Graph{' ' + repr(self.name) if self.name else ''}: {len(self.labels)} nodes, {len(self.edges)} edges>"


def read_graphs(path):
    """Every graph of a file in any format omvik reads, as omvik query reads
    its query files."""
    return [Graph._of(graph) for graph in _omvik.graphs_of_file(os.fspath(path))]


class Match:
    """One mapping of a query: `mapping[q]` is the database node of query node q."""

    __slots__ = ("graph", "graph_name", "mapping")

    def __init__(self, graph, graph_name, mapping):
        self.graph = graph
        self.graph_name = graph_name
        self.mapping = mapping

    def __eq__(self, other):
        if not isinstance(other, Match):
            return NotImplemented
        return (self.graph, self.graph_name, self.mapping) == (other.graph, other.graph_name, other.mapping)

    def __repr__(self):
        return f"Match(graph={self.graph}, graph_name={self.graph_name!r}, mapping={self.mapping!r})"


def _match_of(record):
    return Match(record["graph"], record["graph_name"], tuple(record["mapping"]))


def _streamed_matches(database, stream, records):
    try:
        while records is not None:
            for line in records.splitlines():
                yield _match_of(json.loads(line))
            records = stream.next_records()
        database._stats = stream.stats
    finally:
        stream.close()


def _query_of(query, edge_labels):
    """The query's text and its nodes of any charge, as the engine takes them."""
    if not isinstance(query, Graph):
        raise TypeError(f"a query is an omvik.Graph, found {type(query).__name__}")
    if edge_labels not in ("match", "ignore"):
        raise ValueError(f"edge_labels: expected 'match' or 'ignore', found {edge_labels!r}")
    # Ignored, they are dropped from the query, as --edge-labels ignore does.
    return (query if edge_labels == "match" else query.without_edge_labels()).text(), list(query.any_charge)


class Database:
    """A database opened as omvik query opens it: any format omvik reads, or a
    manifest of shards, its index built first when missing or stale (unless
    build=False)."""

    def __init__(self, path, *, build=True, jobs=None):
        self._open(path, build, False, jobs)

    def _open(self, path, build, rebuild, jobs):
        self._db = _omvik.Database(os.fspath(path), bool(build), rebuild, _jobs(jobs))
        self._len = None
        self._edge_labels = None
        self._stats = None

    @property
    def last_stats(self):
        """What ``omvik query --stats`` says of the last query answered (a
        loop over matches counts once it has ended), as a dict; None before."""
        return json.loads(self._stats) if self._stats else None

    @classmethod
    def build(cls, path, jobs=None):
        """Builds the index as omvik build does, then opens the database."""
        database = cls.__new__(cls)
        database._open(path, True, True, jobs)
        return database

    @property
    def path(self):
        return self._db.path

    @property
    def labels(self):
        """The node labels of the database, in byte order."""
        return tuple(_label_text(label) for label in self._db.labels)

    @property
    def edge_labels(self):
        """The distinct edge labels of the database, in byte order (one read
        of the database when first asked for)."""
        if self._edge_labels is None:
            self._edge_labels = tuple(_label_text(label) for label in self._db.edge_labels())
        return self._edge_labels

    @property
    def has_edge_labels(self):
        return bool(self.edge_labels)

    def __len__(self):
        if self._len is None:
            self._len = self._db.graph_count()
        return self._len

    def graph(self, number):
        """Graph `number` (from 0, as the answers number them)."""
        if isinstance(number, bool) or not isinstance(number, int):
            raise TypeError(f"a graph number is an int, found {type(number).__name__}")
        if number < 0:
            number += len(self)
        if not 0 <= number < len(self):
            raise IndexError(f"graph {number} is not in the database of {len(self)} graphs")
        return Graph._of(self._db.graph(number))

    def _answer(self, query, mode, limit, max_per_graph, unique, jobs, timeout, edge_labels):
        text, any_charge = _query_of(query, edge_labels)
        options = (bool(unique), _count("max_per_graph", max_per_graph), _count("limit", limit), _seconds(timeout),
                   _jobs(jobs))
        if mode == "matches":
            return self._db.matches(text, any_charge, *options)
        answer, self._stats = self._db.answer(text, any_charge, mode, *options)
        return answer

    def matches(self, query, limit=None, max_per_graph=None, unique=False, jobs=None, timeout=None,
                edge_labels="match"):
        """Every match of `query`, in the order omvik query writes them, as
        the engine finds them. The call waits for the first (a bad query
        raises here); a timeout raises once the matches found before it are
        read. The engine waits while the loop holds too many unread, and
        stops when the iterator is dropped (a loop left early). Other
        queries of the same Database answer meanwhile."""
        stream = self._answer(query, "matches", limit, max_per_graph, unique, jobs, timeout, edge_labels)
        return _streamed_matches(self, stream, stream.next_records())

    def graphs(self, query, limit=None, jobs=None, timeout=None, edge_labels="match"):
        """The numbers of the graphs `query` matches, ascending, as a numpy array."""
        return self._answer(query, "graphs", limit, None, False, jobs, timeout, edge_labels)

    def counts(self, query, limit=None, max_per_graph=None, unique=False, jobs=None, timeout=None,
               edge_labels="match"):
        """(graphs, counts): each graph `query` matches and its number of matches."""
        return self._answer(query, "count", limit, max_per_graph, unique, jobs, timeout, edge_labels)

    def info(self, check=False):
        """What ``omvik info --format jsonl`` says of the database (and with
        check=True, ``--check``) as a dict of the same keys: graphs, nodes,
        edges, labels, edge labels, the index's state and size, the
        sidecar's state, a manifest's shards and their indexes. A fault
        --check finds stands in its state; DatabaseError where info can say
        nothing. Reads the whole database, as info does."""
        return json.loads(self._db.info("jsonl", bool(check))[1])

    def __repr__(self):
        """omvik info's lines, on one line (reads the database)."""
        try:
            text = self._db.info("tsv", False)[1]
        except DatabaseError as problem:
            return f"<omvik.Database {self.path!r}: {problem}>"
        return f"<omvik.Database {'; '.join(text.splitlines())}>"

