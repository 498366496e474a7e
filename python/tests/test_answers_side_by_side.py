"""Answers on the same Database are independent: a query asked inside a loop
over another's streamed matches, or from another thread, answers at once,
over a manifest of shards as over a whole database. Each case runs in a
child process with a time bound, so that a deadlock fails instead of
hanging the tests."""

import os
import subprocess
import sys

import pytest

from conftest import run_omvik

# The first answer has more matches than anyone reads (paths of 8 nodes in
# a complete graph of 30), and waits half written while the loop over them
# asks again.
CASES = r"""
import sys, threading
import omvik

db = omvik.Database(sys.argv[1])
path = omvik.Graph(["A"] * 8, [(i, i + 1) for i in range(7)])
triangle = omvik.Graph(["A", "A", "A"], [(0, 1), (1, 2), (0, 2)])
expected = db.graphs(triangle).tolist()
count = int(db.counts(triangle)[1].sum())
case, jobs = sys.argv[2], int(sys.argv[3])

if case == "nested":
    for seen, match in enumerate(db.matches(path, jobs=jobs, timeout=120)):
        assert db.graphs(triangle, jobs=jobs).tolist() == expected
        assert len(list(db.matches(triangle, jobs=jobs))) == count
        if seen == 2:
            break
else:
    loop = db.matches(path, jobs=jobs, timeout=120)
    next(loop)
    answers = []
    threads = [threading.Thread(target=lambda: answers.append(db.graphs(triangle, jobs=jobs).tolist()))
               for _ in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert answers == [expected, expected]
    assert next(loop).graph == 0
    loop.close()
print("answered")
"""


def complete_graph_text(name, nodes):
    edges = [f"{u} {v}" for u in range(nodes) for v in range(u + 1, nodes)]
    return "\n".join([f"#{name}", str(nodes), " ".join(["A"] * nodes), str(len(edges)), *edges]) + "\n"


@pytest.fixture(scope="module")
def databases(tmp_path_factory, omvik_program):
    folder = tmp_path_factory.mktemp("side_by_side")
    whole = folder / "complete.txt"
    whole.write_text("".join(complete_graph_text(f"k{n}", n) for n in (30, 3, 2, 4, 5, 6)))
    run_omvik("shard", whole, "--into", "3", "-o", folder / "shards", check_status=(0,))
    return {"whole": whole, "manifest": folder / "shards" / "manifest.tsv"}


@pytest.mark.parametrize("kind", ["whole", "manifest"])
@pytest.mark.parametrize("case", ["nested", "threads"])
@pytest.mark.parametrize("jobs", [1, 3])
def test_a_second_query_answers_while_the_first_streams(databases, kind, case, jobs):
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    try:
        done = subprocess.run([sys.executable, "-c", CASES, str(databases[kind]), case, str(jobs)],
                              capture_output=True, timeout=30, env=environment)
    except subprocess.TimeoutExpired:
        pytest.fail(f"{case} query over the {kind} database did not answer: a deadlock")
    assert done.returncode == 0, done.stderr.decode()
    assert done.stdout.decode() == "answered\n"
