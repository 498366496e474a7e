"""Database.info() and repr say what omvik info says, of every kind of
database and index state."""

import json
import os

import pytest

import omvik
from conftest import run_omvik, write_text_database

LABELLED = [
    omvik.Graph(["C", "O", "N"], [(0, 1, "="), (1, 2)], name="first"),
    omvik.Graph(["C", "C"], [(0, 1, "#")], name="second"),
]


# Each kind of database, opened: its path and the Database.
def plain(folder):
    path = write_text_database(folder / "plain.txt", [g.without_edge_labels() for g in LABELLED])
    return path, omvik.Database(path)


def edge_labelled(folder):
    path = write_text_database(folder / "labelled.txt", LABELLED)
    return path, omvik.Database(path)


def manifest(folder):
    run_omvik("shard", plain(folder)[0], "--into", "2", "-o", folder / "shards", check_status=(0,))
    path = folder / "shards" / "manifest.tsv"
    return path, omvik.Database(path)


def stale(folder):
    path, db = plain(folder)
    # Older than its database once the database is written again, later.
    later = os.stat(path).st_mtime + 2
    os.utime(path, (later, later))
    return path, db


@pytest.mark.parametrize("kind", [plain, edge_labelled, manifest, stale])
def test_info_is_what_the_command_says(kind, tmp_path, omvik_program):
    path, db = kind(tmp_path)
    for check in (False, True):
        flags = ["--check"] if check else []
        said = run_omvik("info", "--format", "jsonl", *flags, path, check_status=(0, 1, 2))
        assert db.info(check=check) == json.loads(said)
    lines = run_omvik("info", path, check_status=(0, 1)).splitlines()
    assert repr(db) == f"<omvik.Database {'; '.join(lines)}>"


def test_info_of_a_database_gone_raises_the_command_message(tmp_path, omvik_program):
    path, db = plain(tmp_path)
    os.unlink(path)
    with pytest.raises(omvik.DatabaseError, match=r"^omvik: .*plain\.txt: "):
        db.info()
    assert repr(db).startswith(f"<omvik.Database {str(path)!r}: omvik: ")
