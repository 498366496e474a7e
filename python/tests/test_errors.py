"""Each bad input raises with the command's message: the database, the
query and the arguments."""

import os
import shutil

import pytest

import omvik
from conftest import write_text_database

QUERY = omvik.Graph(["C", "O"], [(0, 1)])


@pytest.fixture
def small_db(tmp_path):
    db = write_text_database(tmp_path / "db.txt", [omvik.Graph(["C", "O"], [(0, 1)], "co"), omvik.Graph(["N"], [], "n")])
    omvik.Database.build(db)
    return db


def test_missing_database(tmp_path):
    with pytest.raises(omvik.DatabaseError, match=r"^omvik: .*missing\.txt: "):
        omvik.Database(tmp_path / "missing.txt")


def test_missing_index_without_build(tmp_path):
    db = write_text_database(tmp_path / "db.txt", [QUERY])
    with pytest.raises(omvik.DatabaseError, match=r"the index is missing .*run `omvik build .*db\.txt`"):
        omvik.Database(db, build=False)
    assert len(omvik.Database(db)) == 1


def test_stale_index_without_build(small_db):
    stamp = os.stat(small_db).st_mtime + 10
    os.utime(small_db, (stamp, stamp))
    with pytest.raises(omvik.DatabaseError, match="stale|older than its database"):
        omvik.Database(small_db, build=False)


def test_damaged_index(small_db):
    index = str(small_db) + ".index"
    with open(index, "r+b") as file:
        file.seek(8)
        file.write(b"\xff" * 32)
    for sidecar in small_db.parent.glob("db.txt.*"):
        if sidecar.name != "db.txt.index":
            os.remove(sidecar)
    with pytest.raises(omvik.DatabaseError, match=r"omvik build"):
        omvik.Database(small_db, build=False)


def test_database_changed_under_the_index(small_db, tmp_path):
    # Same size and time as when indexed, other graphs: a candidate cannot be read.
    stat = os.stat(small_db)
    small_db.write_text(small_db.read_text().replace("#co\n2\nC O\n1\n0 1", "#co\n3\nC O O\n0  \n"))
    os.utime(small_db, ns=(stat.st_atime_ns, stat.st_mtime_ns))
    try:
        db = omvik.Database(small_db, build=False)
    except omvik.DatabaseError as refused:
        assert "omvik build" in str(refused)
        return
    with pytest.raises(omvik.DatabaseError, match="omvik build"):
        db.graphs(QUERY)


def test_bad_query_files(tmp_path):
    bad = tmp_path / "bad.txt"
    for text in ["#q\n2\nC\n", "#q\nx\n", ""]:
        bad.write_text(text)
        with pytest.raises(omvik.QueryError, match=r"^omvik: .*bad\.txt"):
            omvik.read_graphs(bad)


def test_bad_smiles():
    with pytest.raises(omvik.QueryError, match=r"^omvik: --smiles 'C1CC\(': RDKit rejects it"):
        omvik.Graph.from_smiles("C1CC(")
    assert issubclass(omvik.QueryError, ValueError)


@pytest.mark.parametrize(
    "options",
    [
        {"limit": 0},
        {"limit": -3},
        {"limit": 1.5},
        {"limit": True},
        {"max_per_graph": 0},
        {"timeout": 0},
        {"timeout": -1},
        {"timeout": float("nan")},
        {"timeout": float("inf")},
        {"jobs": 0},
        {"jobs": 2**32},
    ],
)
def test_bad_arguments(small_db, options):
    db = omvik.Database(small_db)
    with pytest.raises(ValueError, match=next(iter(options))):
        db.matches(QUERY, **options)


def test_a_query_is_a_graph(small_db):
    with pytest.raises(TypeError):
        omvik.Database(small_db).graphs("C(=O)")


def test_database_keeps_answering_after_errors(small_db):
    db = omvik.Database(small_db)
    with pytest.raises(ValueError):
        db.graphs(QUERY, limit=0)
    assert db.graphs(QUERY).tolist() == [0]
    assert repr(db).startswith(f"<omvik.Database {small_db}: 2 graphs, ")


def test_a_database_whose_build_fails(tmp_path):
    bad = tmp_path / "bad.txt"
    bad.write_text("query\tkind\n")
    with pytest.raises(omvik.DatabaseError, match=r"bad\.txt: graph 0 \(line 1\) does not begin with a '#' header"):
        omvik.Database(bad)
