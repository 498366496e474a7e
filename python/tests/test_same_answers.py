"""The module answers every sample query as omvik query does, record for
record and in the same order, whatever the threads."""

import json

import pytest

import omvik
from conftest import run_omvik


def command_records(db, query_file, *options):
    return run_omvik("query", db, query_file, "-j", "1", *options).splitlines()


@pytest.mark.parametrize("name", ["molecules_small", "synth_10k"])
def test_every_sample_query(sample_databases, name):
    db_file, query_files = sample_databases[name]
    db = omvik.Database.build(db_file, jobs=2)
    assert query_files
    for query_file in query_files:
        (query,) = omvik.read_graphs(query_file)
        for jobs in (1, 4):
            matches = [json.loads(line) for line in command_records(db_file, query_file, "--format", "jsonl")]
            assert list(db.matches(query, jobs=jobs)) == [
                omvik.Match(m["graph"], m["graph_name"], tuple(m["mapping"])) for m in matches
            ], query_file
            graphs = [int(line.split("\t")[1]) for line in command_records(db_file, query_file, "--graphs")]
            assert db.graphs(query, jobs=jobs).tolist() == graphs, query_file
        counted = [line.split("\t") for line in command_records(db_file, query_file, "--count", "--unique")]
        found, counts = db.counts(query, unique=True)
        assert (found.tolist(), counts.tolist()) == ([int(c[1]) for c in counted], [int(c[2]) for c in counted])


# The command's caps, by the flag each option mirrors.
CAPS = [
    ({"limit": 5}, ["--limit", "5"]),
    ({"max_per_graph": 1}, ["--max-per-graph", "1"]),
    ({"unique": True}, ["--unique"]),
    ({"unique": True, "max_per_graph": 2, "limit": 40}, ["--unique", "--max-per-graph", "2", "--limit", "40"]),
]


@pytest.mark.parametrize("options, flags", CAPS)
def test_caps_as_the_flags(sample_databases, molecules, options, flags):
    db_file, query_files = sample_databases["molecules_small"]
    query_file = next(f for f in query_files if f.name == "q4_0.txt")
    (query,) = omvik.read_graphs(query_file)
    records = command_records(db_file, query_file, "--format", "jsonl", *flags)
    assert [m.mapping for m in molecules.matches(query, jobs=3, **options)] == [
        tuple(json.loads(line)["mapping"]) for line in records
    ]


def test_a_label_the_database_lacks_finds_nothing_and_changes_nothing(molecules):
    labels = molecules.labels
    assert molecules.graphs(omvik.Graph(["C", "Unobtainium"], [(0, 1)])).tolist() == []
    assert molecules.labels == labels


def test_edge_labels_as_the_command(tmp_path):
    from conftest import write_text_database

    db_file = write_text_database(tmp_path / "bonds.txt", [
        omvik.Graph(["C", "O", "C"], [(0, 1, "="), (1, 2, "-")], "ester-ish"),
        omvik.Graph(["C", "O"], [(0, 1)], "unlabelled"),
        omvik.Graph(["C", "O"], [(0, 1, "-")], "single"),
    ])
    query_file = tmp_path / "q.txt"
    db = omvik.Database(db_file)
    for query in [omvik.Graph(["C", "O"], [(0, 1, "=")]), omvik.Graph(["C", "O"], [(0, 1, "-")]),
                  omvik.Graph(["C", "O"], [(0, 1)]), omvik.Graph(["C", "O"], [(0, 1, "#")])]:
        query_file.write_text(query.text())
        for rule in ("match", "ignore"):
            records = command_records(db_file, query_file, "--format", "jsonl", "--edge-labels", rule)
            assert [m.mapping for m in db.matches(query, edge_labels=rule)] == [
                tuple(json.loads(line)["mapping"]) for line in records
            ], (query, rule)
    assert db.graphs(omvik.Graph(["C", "O"], [(0, 1, "=")])).tolist() == [0]
    with pytest.raises(ValueError, match="edge_labels"):
        db.graphs(omvik.Graph(["C"]), edge_labels="yes")
