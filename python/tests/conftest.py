"""Fixtures of the module's tests: the built omvik program to compare with,
the sample data, and small databases in a scratch folder."""

import contextlib
import os
import shutil
import signal
import subprocess
import threading
from pathlib import Path

import pytest

import omvik

HERE = Path(__file__).resolve().parent
SHARED_DATA = Path(os.environ.get("OMVIK_SHARED_DATA", HERE.parents[2] / "shared" / "data"))
OMVIK = os.environ.get("OMVIK_BINARY", str(HERE.parents[1] / "build" / "omvik"))


def run_omvik(*arguments, check_status=(0, 1)):
    """omvik's standard output for `arguments`, its exit status checked."""
    done = subprocess.run([OMVIK, *map(str, arguments)], capture_output=True)
    assert done.returncode in check_status, done.stderr.decode()
    return done.stdout.decode()


@pytest.fixture(scope="session")
def omvik_program():
    if not os.access(OMVIK, os.X_OK):
        pytest.skip(f"no omvik program at {OMVIK}")
    return OMVIK


def sample(name):
    path = SHARED_DATA / name
    if not path.exists():
        pytest.skip(f"no sample data at {path}")
    return path


@pytest.fixture(scope="session")
def sample_databases(tmp_path_factory, omvik_program):
    """Each sample database, copied where its index can be built, with its query files."""
    folder = tmp_path_factory.mktemp("samples")
    databases = {}
    for name in ("molecules_small", "synth_10k"):
        source = sample(f"{name}_db.txt")
        copy = folder / source.name
        shutil.copyfile(source, copy)
        databases[name] = (copy, sorted((SHARED_DATA / "queries" / name).glob("q*.txt")))
    return databases


@pytest.fixture(scope="session")
def molecules(sample_databases):
    return omvik.Database(sample_databases["molecules_small"][0])


def write_text_database(path, graphs):
    """`graphs` (omvik.Graph) written as a text database at `path`."""
    path.write_text("".join(graph.text() for graph in graphs))
    return path


def complete_graph(nodes, label="A"):
    return omvik.Graph([label] * nodes, [(u, v) for u in range(nodes) for v in range(u + 1, nodes)])


def path_graph(nodes, label="A"):
    return omvik.Graph([label] * nodes, [(i, i + 1) for i in range(nodes - 1)])


@pytest.fixture
def endless(tmp_path):
    """A database and a query whose matches no one lives to count: paths of
    20 nodes in a complete graph of 30."""
    db = write_text_database(tmp_path / "complete.txt", [complete_graph(30)])
    return omvik.Database(db), path_graph(20)


@contextlib.contextmanager
def interrupted_after(seconds):
    """Ctrl-C delivered to this process `seconds` into the block."""
    timer = threading.Timer(seconds, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    try:
        yield
    finally:
        timer.cancel()
