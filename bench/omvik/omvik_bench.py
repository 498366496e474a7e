#!/usr/bin/env python3
"""Times `omvik` against `omvik_console`, side by side in one run.

usage: omvik_bench.py BUILD_DIR [ROUNDS]

On each sample database (../shared/data beside the project):
- build: `omvik build -q` and `omvik_console -b`, interleaved, ROUNDS each;
- query: for every query file, `omvik query -j 1` (TSV to /dev/null) and
  `omvik_console -f`, interleaved, ROUNDS each; medians per query size;
  and `omvik query` on every CPU against `-j 1`;
- writing: on the query with the most matches of molecules_small, the
  verification seconds (--stats) with TSV lines, JSON lines, and with
  `--count --total` (the same search, one line per query): the share of
  the verification that writing the match lines takes;
- `--graphs` against the full match list (both `-j 1`), per query size;
- all the query files of a database in one `omvik query`, `-j 1` against
  every CPU.
Whole-process wall times; medians, and ratios of medians."""
import collections, json, os, re, shutil, statistics, subprocess, sys, tempfile, time

build = os.path.abspath(sys.argv[1])
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
shared = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared")
omvik = os.path.join(build, "omvik")
console = os.path.join(build, "omvik_console")
scratch = tempfile.mkdtemp()


def wall(command, cwd=scratch):
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def interleaved(a, b):
    """Medians of a and b over `rounds` runs taken in turn, after a warm-up of each."""
    wall(a), wall(b)
    times_a, times_b = [], []
    for _ in range(rounds):
        times_a.append(wall(a))
        times_b.append(wall(b))
    return statistics.median(times_a), statistics.median(times_b)


def size_of(query_name):
    match = re.match(r"q(\d+)_", query_name)
    return f"{match.group(1)} edges" if match else query_name.split("_")[0]


def stats_of(command):
    stats = os.path.join(scratch, "stats.jsonl")
    subprocess.run(command + ["--stats", stats], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=scratch)
    return json.loads(open(stats).readline())


print(f"rounds per figure: {rounds}")
for db_name, folder in (("molecules_small_db.txt", "molecules_small"), ("synth_10k_db.txt", "synth_10k")):
    db = os.path.join(scratch, db_name)
    shutil.copy(os.path.join(shared, "data", db_name), db)
    print(f"\n== {db_name}")
    o, c = interleaved([omvik, "build", "-q", db], [console, "-b", db])
    print(f"build\tomvik {o:.4f} s\tconsole {c:.4f} s\tomvik/console {o / c:.3f}")
    # The console's index, written last, stands without the sidecar omvik's queries read.
    subprocess.run([omvik, "build", "-q", db], check=True)

    queries_dir = os.path.join(shared, "data", "queries", folder)
    queries = sorted(f for f in os.listdir(queries_dir) if f.endswith(".txt"))
    by_size = collections.defaultdict(list)
    most = (None, -1)
    for name in queries:
        query = os.path.join(queries_dir, name)
        o, c = interleaved([omvik, "query", "-j", "1", db, query], [console, "-f", db, query])
        full, graphs = interleaved([omvik, "query", "-j", "1", db, query], [omvik, "query", "-j", "1", "--graphs", db, query])
        every, _ = interleaved([omvik, "query", db, query], [omvik, "query", "-j", "1", db, query])
        by_size[size_of(name)].append((o, c, full, graphs, every))
        matches = stats_of([omvik, "query", "-j", "1", db, query])["matches"]
        if matches > most[1]:
            most = (query, matches)
    print("query size\tqueries\tomvik_j1_s\tconsole_s\tomvik/console\tall_cpus_s\tj1/all\tfull_s\tgraphs_s\tfull/graphs")
    for size, rows in sorted(by_size.items(), key=lambda kv: (len(kv[0]), kv[0])):
        o = statistics.median(r[0] for r in rows)
        c = statistics.median(r[1] for r in rows)
        f = statistics.median(r[2] for r in rows)
        g = statistics.median(r[3] for r in rows)
        e = statistics.median(r[4] for r in rows)
        print(f"{size}\t{len(rows)}\t{o:.4f}\t{c:.4f}\t{o / c:.3f}\t{e:.4f}\t{o / e:.2f}x\t{f:.4f}\t{g:.4f}\t{f / g:.2f}x")

    query, matches = most
    verify = collections.defaultdict(list)
    for _ in range(rounds):
        for label, extra in (("tsv", []), ("jsonl", ["--format", "jsonl"]), ("count", ["--count", "--total"])):
            verify[label].append(stats_of([omvik, "query", "-j", "1", *extra, db, query])["verify_seconds"])
    base = statistics.median(verify["count"])
    print(f"writing, on {os.path.basename(query)} ({matches} matches): verification without lines {base:.4f} s")
    for label in ("tsv", "jsonl"):
        v = statistics.median(verify[label])
        print(f"  {label}: {v:.4f} s, writing {100 * (v - base) / base:.1f}% of the verification")
    every_query = [os.path.join(queries_dir, name) for name in queries]
    one, every = interleaved([omvik, "query", "-j", "1", db, *every_query], [omvik, "query", db, *every_query])
    print(f"all {len(every_query)} queries in one command: -j 1 {one:.4f} s, every CPU {every:.4f} s, {one / every:.2f}x")
shutil.rmtree(scratch)
