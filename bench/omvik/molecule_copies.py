"""The sample data beside the project, and the molecules sample repeated, for
the benchmarks that need a collection larger than the samples."""
import os

SHARED = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared"))
QUERIES = os.path.join(SHARED, "data", "queries", "molecules_small")


def write_molecule_copies(path, copies):
    """Writes molecules_small_db.txt `copies` times over into `path`: copies add
    graphs, not label paths."""
    molecules = open(os.path.join(SHARED, "data", "molecules_small_db.txt")).read()
    with open(path, "w") as out:
        for _ in range(copies):
            out.write(molecules)
