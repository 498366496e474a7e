"""Graphs in and out: the text format, networkx and RDKit, and what a
graph refuses."""

import pytest

import omvik
from conftest import write_text_database

networkx = pytest.importorskip("networkx")


@pytest.mark.parametrize(
    "labels, edges, name",
    [
        (["C", "O"], [(0, 1)], "plain"),
        (["C"], [], ""),
        (["N", "C", "C"], [(2, 1), (0, 0)], "a name with spaces and 100%"),
        (["%41", "é"], [(0, 1)], "ünïcode"),
        (["C", "O", "N"], [(0, 1, "="), (1, 2), (2, 2, "ring:bond")], "labelled edges"),
    ],
)
def test_text_round_trip(labels, edges, name):
    graph = omvik.Graph(labels, edges, name)
    (read,) = omvik._omvik.graphs_of_text(graph.text(), "test")
    assert omvik.Graph._of(read) == graph


@pytest.mark.parametrize(
    "labels, edges, name",
    [
        (["C", ""], [], ""),
        (["C", "a b"], [], ""),
        (["C", 6], [], ""),
        (["C", "O"], [(0, 2)], ""),
        (["C", "O"], [(-1, 0)], ""),
        (["C", "O"], [(0, 1.0)], ""),
        (["C", "O"], [(0,)], ""),
        (["C", "O"], [(0, 1, "")], ""),
        (["C", "O"], [(0, 1, "a b")], ""),
        (["C", "O"], [(0, 1, 2)], ""),
        (["C"], [], 7),
    ],
)
def test_bad_graphs_are_refused(labels, edges, name):
    with pytest.raises(ValueError):
        omvik.Graph(labels, edges, name)


def test_database_graph_is_the_file_graph(tmp_path):
    graphs = [omvik.Graph(["C", "O", "N"], [(0, 1, "="), (1, 2)], "first"), omvik.Graph(["S"], [], "second one")]
    db = omvik.Database(write_text_database(tmp_path / "db.txt", graphs))
    assert [db.graph(0), db.graph(1), db.graph(-1)] == [graphs[0], graphs[1], graphs[1]]
    assert db.has_edge_labels and db.edge_labels == ("=",)
    with pytest.raises(IndexError):
        db.graph(2)


def test_networkx_round_trip():
    graph = omvik.Graph(["C", "O", "N", "C"], [(0, 1), (1, 2, "="), (0, 3), (3, 3)], "ring")
    as_networkx = graph.to_networkx()
    assert sorted(as_networkx.edges) == sorted(edge[:2] for edge in graph.edges)
    assert omvik.Graph.from_networkx(as_networkx, edge_label="label") == graph
    assert omvik.Graph.from_networkx(as_networkx) == graph.without_edge_labels()


def test_networkx_nodes_numbered_in_order():
    g = networkx.Graph()
    g.add_node("x", element="O")
    g.add_node("y", element="C")
    g.add_edge("y", "x")
    assert omvik.Graph.from_networkx(g, label="element") == omvik.Graph(["O", "C"], [(0, 1)])


@pytest.mark.parametrize(
    "make",
    [lambda: networkx.DiGraph([(0, 1)]), lambda: networkx.MultiGraph([(0, 1)]), lambda: networkx.Graph([(0, 1)])],
    ids=["directed", "multigraph", "unlabelled"],
)
def test_networkx_graphs_refused(make):
    with pytest.raises(ValueError):
        omvik.Graph.from_networkx(make())


@pytest.mark.parametrize("smiles", ["C(=O)N", "c1ccccc1O", "[NH4+].[Cl-]", "OCC(Br)C#N", "C1CCCCC1", "[C-]#[O+]"])
def test_rdkit_reads_as_omvik_chem(smiles):
    Chem = pytest.importorskip("rdkit.Chem")
    from_chem = omvik.Graph.from_smiles(smiles)
    from_rdkit = omvik.Graph.from_rdkit(Chem.MolFromSmiles(smiles))
    assert (from_rdkit.labels, sorted(from_rdkit.edges)) == (from_chem.labels, sorted(from_chem.edges))
    assert omvik.Graph.from_rdkit(from_rdkit.to_rdkit()) == from_rdkit
    assert omvik.Graph.from_rdkit(Chem.MolFromSmiles(smiles), bond_labels=False) == from_rdkit.without_edge_labels()


def test_only_element_labels_make_molecules():
    pytest.importorskip("rdkit")
    assert omvik.Graph(["Cl", "*"], [(0, 1)]).to_rdkit().GetNumAtoms() == 2
    with pytest.raises(ValueError, match="'A' is no element symbol"):
        omvik.Graph(["C", "A"], [(0, 1)]).to_rdkit()
    with pytest.raises(ValueError, match="'~' is no bond type"):
        omvik.Graph(["C", "C"], [(0, 1, "~")]).to_rdkit()


def test_hydrogens_are_dropped():
    Chem = pytest.importorskip("rdkit.Chem")
    water = omvik.Graph.from_rdkit(Chem.AddHs(Chem.MolFromSmiles("O")))
    assert water.labels == ("O",) and water.edges == ()


def test_reprs():
    assert repr(omvik.Graph(["C", "O"], [(0, 1)], "co")) == "Graph(labels=['C', 'O'], edges=[(0, 1)], name='co')"
    assert repr(omvik.Graph(["C"] * 9, [], "big")) == "<omvik.Graph 'big': 9 nodes, 0 edges>"
    assert repr(omvik.Match(3, "mol3", (1, 2))) == "Match(graph=3, graph_name='mol3', mapping=(1, 2))"
