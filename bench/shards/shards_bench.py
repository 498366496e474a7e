#!/usr/bin/env python3
"""Sharded against whole, on one machine: build, query and peak memory.

usage: shards_bench.py BUILD_DIR [COPIES] [ROUNDS] [JOBS]

The database is the shared molecules sample (2,000 molecules) repeated
COPIES times (default 50: 100,000 molecules). For the whole database and for
K = 4 and 16 shards, all with -j JOBS (default 8):
- build: `omvik build db.txt` against `omvik build shards/manifest.tsv`
  (the shards one after another); `omvik shard` itself;
- query: every sample query file in one `omvik query`, over the database and
  over the manifest; and the plan's K shard commands run one after another,
  then `omvik merge` (the work a cluster would spread);
- peak memory: the resident peak of each process (GNU time's %M), and of
  the build of the largest shard alone.
Wall seconds are medians of ROUNDS runs (default 3). From the builds of the
whole database at a quarter and all of its size, the memory of a build
grows by a fixed amount per graph; the largest shard one machine of 23 GB can
build follows, and so how many shards a collection of 100 million molecules
needs for one machine of that class to index it."""
import os, shutil, statistics, subprocess, sys, tempfile

build = os.path.abspath(sys.argv[1])
copies = int(sys.argv[2]) if len(sys.argv) > 2 else 50
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
jobs = sys.argv[4] if len(sys.argv) > 4 else "8"
omvik = os.path.join(build, "omvik")
shared = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "data")
queries_dir = os.path.join(shared, "queries", "molecules_small")
queries = sorted(os.path.join(queries_dir, f) for f in os.listdir(queries_dir) if f.endswith(".txt"))
scratch = tempfile.mkdtemp()
machine_bytes = 23e9
collection = 100e6


def measured(command, cwd=scratch):
    """Wall seconds and peak resident bytes of one run of `command`."""
    timing = os.path.join(scratch, "time.txt")
    done = subprocess.run(["/usr/bin/time", "-o", timing, "-f", "%e %M", *command], cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode not in (0, 1):
        sys.exit(f"{' '.join(command)} failed: {done.stderr.decode()}")
    seconds, kilobytes = open(timing).read().split()[-2:]
    return float(seconds), int(kilobytes) * 1024


def median_of(command, cwd=scratch):
    """Median wall seconds over `rounds` runs after one not counted, and the largest peak."""
    measured(command, cwd)
    runs = [measured(command, cwd) for _ in range(rounds)]
    return statistics.median(r[0] for r in runs), max(r[1] for r in runs)


def make_db(name, times):
    path = os.path.join(scratch, name)
    sample = open(os.path.join(shared, "molecules_small_db.txt"), "rb").read()
    with open(path, "wb") as out:
        for _ in range(times):
            out.write(sample)
    return path


def megabytes(n):
    return f"{n / 1e6:,.0f} MB"


db = make_db("db.txt", copies)
graphs = 2000 * copies
print(f"{graphs:,} molecules ({megabytes(os.path.getsize(db))} of text), -j {jobs}, medians of {rounds} runs")

quarter = make_db("quarter.txt", copies // 4)
quarter_build = median_of([omvik, "build", "-q", "-j", jobs, quarter])
whole_build = median_of([omvik, "build", "-q", "-j", jobs, db])
index_bytes = os.path.getsize(db + ".index")
whole_query = median_of([omvik, "query", "-j", jobs, db, *queries])
print("\nwhat\twall s\tpeak")
print(f"whole: build\t{whole_build[0]:.2f}\t{megabytes(whole_build[1])}\t(index {megabytes(index_bytes)})")
print(f"whole: query\t{whole_query[0]:.2f}\t{megabytes(whole_query[1])}")

largest_shard_peak = (0, 0)  # graphs, peak bytes
for shards in (4, 16):
    folder = f"shards{shards}"
    manifest = os.path.join(scratch, folder, "manifest.tsv")
    shutil.rmtree(os.path.join(scratch, folder), ignore_errors=True)
    cut = measured([omvik, "shard", "-q", db, "--into", str(shards), "-o", folder])
    built = median_of([omvik, "build", "-q", "-j", jobs, manifest])
    queried = median_of([omvik, "query", "-j", jobs, manifest, *queries])
    plan = subprocess.run([omvik, "query", "-q", "--plan", "--run", "bench", "-j", jobs, manifest, *queries],
                          capture_output=True, text=True, check=True).stdout.splitlines()
    tasks = [median_of(["sh", "-c", line]) for line in plan]
    merged = median_of([omvik, "merge", manifest, "--run", "bench"])
    counts = [int(line.split("\t")[2]) for line in open(manifest) if line.startswith("shard-")]
    largest = counts.index(max(counts))
    shard_build = median_of([omvik, "build", "-q", "-j", jobs, manifest, "--shard", str(largest)])
    if max(counts) > largest_shard_peak[0]:
        largest_shard_peak = (max(counts), shard_build[1])
    print(f"{shards} shards: shard\t{cut[0]:.2f}\t{megabytes(cut[1])}")
    print(f"{shards} shards: build\t{built[0]:.2f}\t{megabytes(built[1])}\t({built[0] / whole_build[0]:.2f}x whole)")
    print(f"{shards} shards: build largest ({max(counts):,})\t{shard_build[0]:.2f}\t{megabytes(shard_build[1])}")
    print(f"{shards} shards: query\t{queried[0]:.2f}\t{megabytes(queried[1])}\t({queried[0] / whole_query[0]:.2f}x whole)")
    print(f"{shards} shards: {shards} tasks in turn\t{sum(t[0] for t in tasks):.2f}\t{megabytes(max(t[1] for t in tasks))}"
          f"\t(slowest {max(t[0] for t in tasks):.2f} s)")
    print(f"{shards} shards: merge\t{merged[0]:.2f}\t{megabytes(merged[1])}")

# Build memory: a fixed part and a part per graph, from the two whole builds.
per_graph = (whole_build[1] - quarter_build[1]) / (graphs - 2000 * (copies // 4))
fixed = whole_build[1] - per_graph * graphs
fits = (machine_bytes - fixed) / per_graph
print(f"\nbuild memory: {per_graph:,.0f} bytes per molecule beyond {megabytes(fixed)}"
      f" (whole: {megabytes(whole_build[1])} for {graphs:,};"
      f" largest shard: {megabytes(largest_shard_peak[1])} for {largest_shard_peak[0]:,})")
print(f"one machine of {machine_bytes / 1e9:.0f} GB builds a shard of up to {fits / 1e6:,.0f} million molecules;"
      f" {collection / 1e6:,.0f} million molecules take at least {int(-(-collection // fits))} shards,"
      f" built one after another on it")
shutil.rmtree(scratch)
