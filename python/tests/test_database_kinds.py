"""Every kind of database omvik query opens opens here too: a manifest of
shards, and a SMILES file through its conversion."""

import pytest

import omvik
from conftest import run_omvik

QUERIES = [
    omvik.Graph(["C", "O"], [(0, 1)]),
    omvik.Graph(["C", "C", "N"], [(0, 1), (1, 2)]),
    omvik.Graph(["S"]),
]


def test_manifest_answers_as_the_whole_database(sample_databases, molecules, tmp_path):
    db_file = sample_databases["molecules_small"][0]
    run_omvik("shard", db_file, "--into", "3", "-o", tmp_path / "shards", check_status=(0,))
    sharded = omvik.Database(tmp_path / "shards" / "manifest.tsv")
    assert len(sharded) == len(molecules)
    assert sharded.labels == molecules.labels
    assert repr(sharded).startswith(f"<omvik.Database {tmp_path / 'shards' / 'manifest.tsv'}: 3 shards, 2,000 graphs, ")
    for query in QUERIES:
        for jobs in (1, 3):
            assert list(sharded.matches(query, jobs=jobs)) == list(molecules.matches(query))
        assert sharded.graphs(query).tolist() == molecules.graphs(query).tolist()
    for number in (0, 700, 1999):
        assert sharded.graph(number) == molecules.graph(number)


def test_smiles_database(tmp_path):
    pytest.importorskip("rdkit")
    smiles = tmp_path / "mols.smi"
    smiles.write_text("CCO ethanol\nOC(=O)C acetic acid\nc1ccccc1 benzene\nCN methylamine\n")
    db = omvik.Database(smiles)
    assert len(db) == 4 and db.graph(1).name == "acetic acid"
    query = omvik.Graph.from_smiles("CO")
    records = run_omvik("query", smiles, "--smiles", "CO", "--graphs").splitlines()
    assert db.graphs(query).tolist() == [int(line.split("\t")[1]) for line in records] == [0, 1]
