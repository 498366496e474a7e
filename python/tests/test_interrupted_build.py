"""Ctrl-C stops the build of a database's index, whether Database.build or
an open that builds, and leaves no index written in part: the folder holds
what it held before."""

import os
import shutil

import pytest

import omvik
from conftest import interrupted_after, sample


@pytest.fixture(scope="module")
def large_text(tmp_path_factory):
    """A database whose build takes seconds: the synthetic sample four times over."""
    path = tmp_path_factory.mktemp("large") / "large.txt"
    with open(path, "wb") as large:
        for _ in range(4):
            with open(sample("synth_10k_db.txt"), "rb") as part:
                shutil.copyfileobj(part, large)
    return path


OPENINGS = {
    "build": lambda path, jobs: omvik.Database.build(path, jobs=jobs),
    "open": lambda path, jobs: omvik.Database(path, jobs=jobs),
}


@pytest.mark.parametrize("jobs", [1, 4])
@pytest.mark.parametrize("opening", OPENINGS)
def test_ctrl_c_stops_a_build_and_leaves_no_index(large_text, tmp_path, opening, jobs):
    db = tmp_path / "db.txt"
    os.link(large_text, db)
    with pytest.raises(KeyboardInterrupt), interrupted_after(0.3):
        OPENINGS[opening](db, jobs)
    assert sorted(os.listdir(tmp_path)) == ["db.txt"]
    with pytest.raises(omvik.DatabaseError, match="the index is missing"):
        omvik.Database(db, build=False)


def test_ctrl_c_leaves_an_earlier_index_as_it_was(large_text, tmp_path):
    db = tmp_path / "db.txt"
    db.write_text("#g\n2\nA B\n1\n0 1\n")
    omvik.Database(db)
    before = {name: (tmp_path / name).read_bytes() for name in os.listdir(tmp_path)}
    shutil.copyfile(large_text, db)
    with pytest.raises(KeyboardInterrupt), interrupted_after(0.3):
        omvik.Database.build(db, jobs=1)
    assert {name: (tmp_path / name).read_bytes() for name in os.listdir(tmp_path) if name != "db.txt"} == {
        name: data for name, data in before.items() if name != "db.txt"
    }
