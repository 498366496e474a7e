"""matches() hands each match over as the engine finds it, and the engine
stops when the loop over them stops."""

import time

import pytest

import omvik
from conftest import interrupted_after

A_PAIR = omvik.Graph(["A", "A"], [(0, 1)])


@pytest.mark.parametrize("jobs", [1, 3])
def test_matches_of_an_endless_answer_come_before_it_ends(endless, jobs):
    db, query = endless
    # The timeout only keeps a failing test from hanging: an answer gathered
    # whole would end in TimeoutError with no match read.
    found = db.matches(query, timeout=30, jobs=jobs)
    first = next(found)
    assert first.graph == 0 and len(first.mapping) == len(query)
    assert next(found) != first
    found.close()


@pytest.mark.parametrize("jobs", [1, 3])
def test_leaving_the_loop_stops_the_engine(endless, jobs):
    db, query = endless
    started = time.monotonic()
    for _ in db.matches(query, timeout=60, jobs=jobs):
        break
    # The iterator is gone, its engine stopped: far sooner than the timeout.
    assert time.monotonic() - started < 30
    assert db.graphs(A_PAIR, jobs=jobs).tolist() == [0]


def test_keyboard_interrupt_stops_a_loop_over_matches(endless):
    db, query = endless
    with pytest.raises(KeyboardInterrupt), interrupted_after(0.2):
        for _ in db.matches(query, timeout=60, jobs=2):
            pass
    assert db.graphs(A_PAIR).tolist() == [0]


def test_a_timeout_raises_after_the_matches_found_before_it(endless):
    db, query = endless
    found = []
    with pytest.raises(TimeoutError, match=r"query 0 timed out after 0\.200 s"):
        for match in db.matches(query, timeout=0.2, jobs=1):
            found.append(match)
    assert found


def test_the_database_answers_inside_a_loop_over_its_own_matches(molecules):
    query = omvik.Graph(["C", "O"], [(0, 1)])
    graphs = molecules.graphs(query).tolist()
    inner = [molecules.graphs(query, jobs=2).tolist() for _ in molecules.matches(query, limit=3)]
    assert inner == [graphs] * 3


def test_a_query_refused_raises_at_the_call(molecules):
    # One node with more edges than the matcher counts.
    star = omvik.Graph(["C"] * 32769, [(0, leaf) for leaf in range(1, 32769)])
    with pytest.raises(omvik.QueryError, match="cannot be searched"):
        molecules.matches(star)
