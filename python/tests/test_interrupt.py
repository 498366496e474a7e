"""A long query stops at its timeout or at Ctrl-C, and lets other Python
threads run meanwhile."""

import threading

import pytest

import omvik
from conftest import interrupted_after


def test_timeout_stops_the_query(endless):
    db, query = endless
    for jobs in (1, 3):
        with pytest.raises(TimeoutError, match=r"query 0 timed out after 0\.200 s"):
            db.counts(query, timeout=0.2, jobs=jobs)


def test_keyboard_interrupt_stops_the_query(endless):
    db, query = endless
    # The timeout only keeps a failing test from hanging.
    with pytest.raises(KeyboardInterrupt), interrupted_after(0.2):
        db.counts(query, timeout=60, jobs=2)
    assert db.graphs(omvik.Graph(["A", "A"], [(0, 1)])).tolist() == [0]


def test_other_threads_run_during_a_query(endless, molecules):
    db, query = endless
    outcome = []

    def long_query():
        try:
            db.counts(query, timeout=3, jobs=1)
        except TimeoutError as stopped:
            outcome.append(stopped)

    thread = threading.Thread(target=long_query)
    thread.start()
    # Answered while the other query still runs: the engine holds no GIL.
    answered = len(molecules.graphs(omvik.Graph(["C", "O"], [(0, 1)]), jobs=1))
    still_running = thread.is_alive()
    thread.join()
    assert answered > 0 and still_running and outcome
