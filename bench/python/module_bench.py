#!/usr/bin/python3
"""Times the Python module's db.graphs(q) against RDKit's SubstructLibrary
resident in the same process and against `omvik query --graphs` per process,
on the ten-fold molecules, and Database(...) open time against the
library's deserialization.

usage: module_bench.py BUILD_DIR [ROUNDS] [JOBS]   (ROUNDS defaults to 5, JOBS
to every CPU this process may use, for the module and the command alike)

BUILD_DIR/python holds the module (a CMake build with OMVIK_PYTHON on).
Both sides answer the question of rdkit_peer.py (whose molecules and
queries it reuses): label-preserving subgraph monomorphism, bonds ignored,
since the sample data has no bond orders. The graphs found by each must be
equal; any difference is printed.

Per query size, medians over the queries of each query's median over ROUNDS
runs, wall time: db.graphs(q), the engine's own time for
the same query (filter and verify seconds of `omvik query --stats`), the
Python call above it, the engine's time within the call itself (its
db.last_stats: warm, as the call is) and the call above that,
RDKit's GetMatches (every core), and the whole `omvik query --graphs`
process."""
import collections, json, os, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "omvik"))
import rdkit_peer  # noqa: E402

COPIES = 10
from molecule_copies import write_molecule_copies  # noqa: E402
from rdkit_peer import database_molecule, query_molecule, read_graphs, size_of, wall  # noqa: E402
from rdkit.Chem import rdSubstructLibrary  # noqa: E402


def timed(call):
    start = time.perf_counter()
    result = call()
    return time.perf_counter() - start, result


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    sys.path.insert(0, os.path.join(build, "python"))
    import omvik

    shared = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "data"))
    program = os.path.join(build, "omvik")
    cpus = int(sys.argv[3]) if len(sys.argv) > 3 else len(os.sched_getaffinity(0))
    scratch = tempfile.TemporaryDirectory()
    db_file = os.path.join(scratch.name, f"molecules_x{COPIES}_db.txt")
    write_molecule_copies(db_file, COPIES)
    subprocess.run([program, "build", "-q", db_file], check=True)

    opened = statistics.median(timed(lambda: omvik.Database(db_file, build=False))[0] for _ in range(rounds))
    db = omvik.Database(db_file, build=False)
    library = rdSubstructLibrary.SubstructLibrary(rdSubstructLibrary.CachedMolHolder(), rdSubstructLibrary.PatternHolder())
    for graph in read_graphs(db_file):
        library.AddMol(database_molecule(*graph))
    serialized = library.Serialize()
    loaded = statistics.median(timed(lambda: rdSubstructLibrary.SubstructLibrary(serialized))[0] for _ in range(rounds))
    print(f"database: molecules_small_db.txt x{COPIES}, {len(db)} graphs; jobs {cpus}; rounds per figure {rounds}")
    print(f"open: omvik.Database {opened * 1e3:.2f} ms, SubstructLibrary from its {len(serialized) / 1e6:.1f} MB "
          f"serialization {loaded * 1e3:.1f} ms")

    queries_dir = os.path.join(shared, "queries", "molecules_small")
    by_size = collections.defaultdict(list)
    differences = []
    for name in sorted(f for f in os.listdir(queries_dir) if f.endswith(".txt")):
        query_path = os.path.join(queries_dir, name)
        (graph,) = omvik.read_graphs(query_path)
        (labels_edges,) = read_graphs(query_path)
        rdkit_query = query_molecule(*labels_edges)
        command = [program, "query", "-q", "--graphs", "-j", str(cpus), db_file, query_path]
        found = set(db.graphs(graph, jobs=cpus).tolist())
        if found != rdkit_peer.matching_graphs(library, rdkit_query):
            differences.append(name)
        stats = os.path.join(scratch.name, "stats.jsonl")
        times = collections.defaultdict(list)
        for _ in range(rounds):
            times["module"].append(timed(lambda: db.graphs(graph, jobs=cpus))[0])
            times["in_call"].append(db.last_stats["filter_seconds"] + db.last_stats["verify_seconds"])
            times["rdkit"].append(timed(lambda: rdkit_peer.matching_graphs(library, rdkit_query))[0])
            times["process"].append(wall(command))
            subprocess.run(command + ["--stats", stats], stdout=subprocess.DEVNULL)
            line = json.loads(open(stats).readline())
            times["engine"].append(line["filter_seconds"] + line["verify_seconds"])
        by_size[size_of(name)].append({"matching": len(found), **{k: statistics.median(v) for k, v in times.items()}})

    print("\nsize\tqueries\tmatching_graphs\tmodule_ms\tengine_ms\tabove_engine_ms\tin_call_engine_ms\t"
          "above_in_call_ms\trdkit_resident_ms\tomvik_process_ms\trdkit/module")
    order = ["4 edges", "8 edges", "12 edges", "16 edges", "single node", "absent label"]
    for size in sorted(by_size, key=order.index):
        rows = by_size[size]
        m = {k: statistics.median(r[k] for r in rows) for k in rows[0]}
        above = statistics.median(r["module"] - r["engine"] for r in rows)
        above_in_call = statistics.median(r["module"] - r["in_call"] for r in rows)
        print(f"{size}\t{len(rows)}\t{m['matching']:g}\t{m['module'] * 1e3:.3f}\t{m['engine'] * 1e3:.3f}\t{above * 1e3:.3f}\t"
              f"{m['in_call'] * 1e3:.3f}\t{above_in_call * 1e3:.3f}\t"
              f"{m['rdkit'] * 1e3:.3f}\t{m['process'] * 1e3:.3f}\t{m['rdkit'] / m['module']:.1f}")
    total = sum(len(rows) for rows in by_size.values())
    if differences:
        print(f"\nRDKit and the module differ on {len(differences)} of {total} queries: {' '.join(differences)}")
    else:
        print(f"\nRDKit and the module give the same graphs on all {total} queries")


if __name__ == "__main__":
    main()
