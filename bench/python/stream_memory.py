#!/usr/bin/python3
"""Shows that db.matches streams: the memory a loop over an answer of
millions of matches holds, against the answer's size, and how soon the
first match and a stopped loop return.

usage: stream_memory.py BUILD_DIR [SECONDS]   (SECONDS: how long the loop is
held still, 2 by default)

The query is a path of 12 nodes in a complete graph of 20 (every match a
labelled path), whose answer no memory could hold whole."""
import os, resource, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))


def peak_mib():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def main():
    build = os.path.abspath(sys.argv[1])
    held = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0
    sys.path.insert(0, os.path.join(build, "python"))
    import omvik

    scratch = tempfile.TemporaryDirectory()
    db_file = os.path.join(scratch.name, "complete.txt")
    nodes = 20
    complete = omvik.Graph(["A"] * nodes, [(u, v) for u in range(nodes) for v in range(u + 1, nodes)])
    with open(db_file, "w") as out:
        out.write(complete.text())
    db = omvik.Database(db_file)
    path = omvik.Graph(["A"] * 12, [(i, i + 1) for i in range(11)])

    for jobs in (1, None):
        before = peak_mib()
        started = time.perf_counter()
        matches = db.matches(path, jobs=jobs)
        first = time.perf_counter() - started
        read = 0
        for _ in matches:
            read += 1
            if read == 1_000_000:
                break
        read_seconds = time.perf_counter() - started
        # The loop holds still: the engine waits once 1 MiB is unread.
        time.sleep(held)
        stopping = time.perf_counter()
        matches.close()
        stopped = time.perf_counter() - stopping
        print(f"jobs {jobs}: first match after {first * 1e3:.2f} ms; 1,000,000 matches read in {read_seconds:.2f} s; "
              f"peak memory grew {peak_mib() - before:.1f} MiB over the loop and {held:g} s held still; "
              f"closed in {stopped * 1e3:.2f} ms")


if __name__ == "__main__":
    main()
