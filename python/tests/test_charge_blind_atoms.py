"""A query atom from chemistry meets its element at any charge unless it
writes one, as omvik query --smiles reads it; a graph built by hand meets
its labels exactly unless asked."""

import json

import pytest

import omvik
from conftest import run_omvik

MOLECULES = """CC(=O)O acid
CC(=O)[O-] carboxylate
C[N+](C)(C)C ammonium
CN methylamine
C[O-] methoxide
c1cc[nH+]cc1 pyridinium
c1ccncc1 pyridine
[Fe+3] iron
"""

SMILES = ["C(=O)O", "C(=O)[O-]", "CN", "C[N+](C)(C)C", "C[O-]", "O", "c1ccncc1", "c1cc[nH+]cc1", "[Fe]", "[Fe+2]"]


@pytest.fixture(scope="module")
def chemistry(tmp_path_factory, omvik_program):
    pytest.importorskip("rdkit")
    folder = tmp_path_factory.mktemp("charges")
    smiles = folder / "mols.smi"
    smiles.write_text(MOLECULES)
    run_omvik("shard", smiles, "--into", "3", "-o", folder / "shards", check_status=(0,))
    return {"whole": smiles, "manifest": folder / "shards" / "manifest.tsv"}


def command_matches(db, smiles):
    lines = run_omvik("query", db, "--smiles", smiles, "--format", "jsonl").splitlines()
    return [(record["graph"], tuple(record["mapping"])) for record in map(json.loads, lines)]


def found(db, query):
    return [(match.graph, match.mapping) for match in db.matches(query)]


@pytest.mark.parametrize("kind", ["whole", "manifest"])
def test_chemistry_queries_answer_as_the_command(chemistry, kind):
    from rdkit import Chem

    db = omvik.Database(chemistry[kind])
    for smiles in SMILES:
        expected = command_matches(chemistry[kind], smiles)
        assert found(db, omvik.Graph.from_smiles(smiles)) == expected, smiles
        assert found(db, omvik.Graph.from_rdkit(Chem.MolFromSmiles(smiles))) == expected, smiles
        assert db.graphs(omvik.Graph.from_smiles(smiles)).tolist() == sorted({graph for graph, _ in expected})


def test_the_command_answers_as_rdkit_on_the_fixture(chemistry):
    """The oracle the command's rule follows, on every query of the fixture."""
    from rdkit import Chem

    molecules = [Chem.MolFromSmiles(line.split()[0]) for line in MOLECULES.splitlines()]
    for smiles in SMILES:
        query = Chem.MolFromSmiles(smiles)
        expected = [n for n, mol in enumerate(molecules) if mol.HasSubstructMatch(query)]
        assert sorted({graph for graph, _ in command_matches(chemistry["whole"], smiles)}) == expected, smiles


def test_an_uncharged_atom_is_recorded_as_meeting_any_charge():
    pytest.importorskip("rdkit")
    from rdkit import Chem

    acid = omvik.Graph.from_smiles("CC(=O)[O-]")
    assert acid.labels == ("C", "C", "O", "O-") and acid.any_charge == (0, 1, 2)
    assert omvik.Graph.from_rdkit(Chem.MolFromSmiles("CC(=O)[O-]")).any_charge == (0, 1, 2)
    assert repr(omvik.Graph.from_smiles("[N+]C")) == "Graph(labels=['N+', 'C'], edges=[(0, 1, '-')], name='[N+]C', any_charge=[1])"
    # A query's, not a label: the other forms carry the labels as they stand.
    assert acid.to_rdkit().GetAtomWithIdx(3).GetFormalCharge() == -1
    assert [acid.to_rdkit().GetAtomWithIdx(i).GetFormalCharge() for i in range(3)] == [0, 0, 0]
    assert [data["label"] for _, data in acid.to_networkx().nodes(data=True)] == ["C", "C", "O", "O-"]
    assert acid.without_edge_labels().any_charge == acid.any_charge
    assert acid != omvik.Graph(acid.labels, acid.edges, acid.name)


def test_query_files_in_chemistry_formats_carry_it_and_text_files_do_not(tmp_path):
    pytest.importorskip("rdkit")
    smiles = tmp_path / "q.smi"
    smiles.write_text("C[O-] q\n")
    text = tmp_path / "q.txt"
    text.write_text("#q\n2\nC O-\n1\n0 1\n")
    (from_smiles,) = omvik.read_graphs(smiles)
    (from_text,) = omvik.read_graphs(text)
    assert from_smiles.any_charge == (0,)
    assert from_text.any_charge == () and from_text.labels == from_smiles.labels


def test_a_graph_built_by_hand_matches_exactly_unless_asked(chemistry):
    db = omvik.Database(chemistry["whole"])
    cases = [
        (["C", "O"], (), [0, 1]),
        (["C", "O"], (1,), [0, 1, 4]),
        (["C", "O"], (0, 1), [0, 1, 4]),
        (["C", "O-"], (), [1, 4]),
        (["C", "O-"], (1,), [1, 4]),  # a label with a charge keeps it
        (["C", "N"], (), [3, 6]),  # pyridine's aromatic n is labelled N
        (["C", "N"], (1,), [2, 3, 5, 6]),
    ]
    for labels, any_charge, expected in cases:
        query = omvik.Graph(labels, [(0, 1)], any_charge=any_charge)
        assert db.graphs(query).tolist() == expected, (labels, any_charge)


@pytest.mark.parametrize("any_charge", [(3,), (-1,), (True,), ("0",), (0, "1"), ([0],)])
def test_any_charge_names_nodes_of_the_graph(any_charge):
    with pytest.raises(ValueError, match="any_charge"):
        omvik.Graph(["C", "O", "N"], [(0, 1)], any_charge=any_charge)
