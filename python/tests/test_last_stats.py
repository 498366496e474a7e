"""db.last_stats is the --stats line omvik query writes for the same query."""

import json

import omvik
from conftest import run_omvik

# What depends on the query alone, not on how long it took.
COUNTED = ("query", "candidates", "graphs", "matches")


def test_last_stats_counts_as_the_command_does(sample_databases, molecules, tmp_path, omvik_program):
    db_file, queries = sample_databases["molecules_small"]
    (query,) = omvik.read_graphs(queries[0])
    assert omvik.Database(db_file).last_stats is None
    calls = {
        "--graphs": lambda: molecules.graphs(query),
        "--count": lambda: molecules.counts(query),
        "--format=jsonl": lambda: list(molecules.matches(query)),
    }
    for flag, call in calls.items():
        call()
        stats = tmp_path / "stats.jsonl"
        run_omvik("query", "-q", flag, "--stats", stats, db_file, queries[0])
        said = json.loads(stats.read_text())
        assert {key: molecules.last_stats[key] for key in COUNTED} == {key: said[key] for key in COUNTED}
