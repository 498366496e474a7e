#!/usr/bin/env python3
"""`omvik query --graphs` on every CPU against `omvik_console -f`, on a
collection large enough that a query is more than the process floor.

usage: graphs_vs_console.py BUILD_DIR [ROUNDS] [COPIES]   (ROUNDS 5, COPIES 10)

The database is molecules_small_db.txt of the sample data (../shared/data
beside the project) repeated COPIES times (copies add graphs, not label
paths), indexed by `omvik_console -b` and then by `omvik build -q` (the
same index bytes, and the sidecar). For every query file of
molecules_small, both commands run interleaved, ROUNDS each, whole-process
wall time, omvik's TSV to /dev/null and the console's matches file in a
scratch folder; the graphs omvik names must be the graphs of the console's
matches. Prints per query size the medians over the queries of each
query's median and the ratio omvik/console, then the slowest ratio of each
size."""
import collections, os, statistics, subprocess, sys, tempfile, time

from molecule_copies import QUERIES, write_molecule_copies


def wall(command, cwd):
    start = time.perf_counter()
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if result.returncode not in (0, 1):  # omvik says 1 when nothing matched
        sys.exit(f"{' '.join(command)}: exit status {result.returncode}")
    return time.perf_counter() - start, result.stdout


def size_of(name):
    family = name.rsplit("_", 1)[0]
    return {"qnode": "single node", "qabsent": "absent label"}.get(family, family[1:] + " edges")


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    copies = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    omvik, console = os.path.join(build, "omvik"), os.path.join(build, "omvik_console")
    threads = len(os.sched_getaffinity(0))
    scratch = tempfile.TemporaryDirectory()
    db = os.path.join(scratch.name, "db.txt")
    write_molecule_copies(db, copies)
    subprocess.run([console, "-b", "db.txt"], cwd=scratch.name, stdout=subprocess.DEVNULL, check=True)
    subprocess.run([omvik, "build", "-q", db], check=True)
    queries_dir = QUERIES

    by_size = collections.defaultdict(list)
    differences = []
    for name in sorted(f for f in os.listdir(queries_dir) if f.endswith(".txt")):
        query = os.path.join(queries_dir, name)
        ours = [omvik, "query", "--graphs", "-j", str(threads), db, query]
        theirs = [console, "-f", "db.txt", query]
        times = {"omvik": [], "console": []}
        for _ in range(rounds):
            elapsed, out = wall(ours, scratch.name)
            times["omvik"].append(elapsed)
            times["console"].append(wall(theirs, scratch.name)[0])
        graphs = {line.split(b"\t")[1] for line in out.splitlines()}
        with open(os.path.join(scratch.name, "matches"), "rb") as matches:
            matched = {line.split(b"\t")[0] for line in matches if line.strip()}
        if graphs != matched:
            differences.append(name)
        by_size[size_of(name[:-4])].append((statistics.median(times["omvik"]), statistics.median(times["console"])))

    print(f"molecules_small_db.txt x{copies} ({2000 * copies:,} graphs); {rounds} rounds; "
          f"omvik query --graphs -j {threads} against omvik_console -f, whole process")
    print("size\tqueries\tomvik_s\tconsole_s\tomvik/console\tslowest_query_ratio")
    order = ["single node", "4 edges", "8 edges", "12 edges", "16 edges", "absent label"]
    for size in sorted(by_size, key=lambda s: order.index(s) if s in order else len(order)):
        pairs = by_size[size]
        ours = statistics.median(p[0] for p in pairs)
        theirs = statistics.median(p[1] for p in pairs)
        slowest = max(p[0] / p[1] for p in pairs)
        print(f"{size}\t{len(pairs)}\t{ours:.4f}\t{theirs:.4f}\t{ours / theirs:.3f}\t{slowest:.3f}")
    print("the same graphs on every query" if not differences else f"DIFFERENT graphs: {' '.join(differences)}")


if __name__ == "__main__":
    main()
