#!/usr/bin/env python3
"""Times `omvik_console -f` against the scan-everything Boost.Graph baseline.

usage: query_bench.py BUILD_DIR [RUNS]

For each sample database the index is built once; every query of
queries/<db>/ then runs RUNS times through omvik_console -f (median of each
phase column) and through the baseline (median of its elapsed seconds). The
baseline is compiled from the shared tools folder with g++ (needs
libboost-graph-dev). Reports per query size (and over all queries) the median total time
of both, their ratio, the median of the per-query ratios, and the filter's precision (graphs with a match / candidates);
the match counts of the two are compared for every query."""
import collections, os, re, shutil, statistics, subprocess, sys, tempfile

build = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
shared = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared")
program = os.path.join(build, "omvik_console")
stats = os.path.join(build, "bench", "console", "bench_stats")
scratch = tempfile.mkdtemp()
baseline = os.path.join(scratch, "scan_vf2")
subprocess.run(["g++", "-O2", "-std=c++17", "-o", baseline, os.path.join(shared, "tools", "scan_vf2.cpp")], check=True)

def size_of(query_name):
    match = re.match(r"q(\d+)_", query_name)
    return f"{match.group(1)} edges" if match else query_name.split("_")[0]

print("database\tquery size\tqueries\tomvik_median_s\tload\tquery_tree\tfilter\tverify\tscan_median_s\tspeedup_of_medians\tmedian_speedup\tprecision")
for db_name, folder in (("molecules_small_db.txt", "molecules_small"), ("synth_10k_db.txt", "synth_10k")):
    db = os.path.join(scratch, db_name)
    shutil.copy(os.path.join(shared, "data", db_name), db)
    subprocess.run([program, "-b", db], capture_output=True, check=True)
    queries = sorted(f for f in os.listdir(os.path.join(shared, "data", "queries", folder)) if f.endswith(".txt"))
    by_size = collections.defaultdict(list)
    for query_name in queries:
        query = os.path.join(shared, "data", "queries", folder, query_name)
        phases = []
        for _ in range(runs):
            out = subprocess.run([program, "-f", db, query], capture_output=True, text=True, check=True, cwd=scratch).stdout
            phases.append([float(x) for x in out.strip().split("\t")[2:7]])
        omvik = [statistics.median(p[i] for p in phases) for i in range(5)]
        lines = open(os.path.join(scratch, "matches")).read().splitlines()
        with_match = len({line.split("\t")[0] for line in lines})
        scan_times, scan_matches = [], None
        for _ in range(runs):
            run = subprocess.run([baseline, db, query], capture_output=True, text=True, check=True)
            scan_times.append(float(re.search(r"elapsed_seconds\s+([\d.e+-]+)", run.stderr + run.stdout).group(1)))
            scan_matches = int(re.search(r"total_matches\s+(\d+)", run.stdout).group(1))
        if scan_matches != len(lines):
            print(f"MISMATCH {query_name}: omvik {len(lines)} matches, baseline {scan_matches}", file=sys.stderr)
        candidates = int(subprocess.run([stats, "candidates", db, query], capture_output=True, text=True, check=True).stdout.split("\t")[1])
        by_size[size_of(query_name)].append((omvik, statistics.median(scan_times), with_match, candidates))
    every = [r for rows in by_size.values() for r in rows]
    by_size["all queries"] = every
    for size, rows in sorted(by_size.items(), key=lambda kv: (len(kv[0]), kv[0])):
        total = statistics.median(r[0][4] for r in rows)
        phase = [statistics.median(r[0][i] for r in rows) for i in range(4)]
        scan = statistics.median(r[1] for r in rows)
        matched, cands = sum(r[2] for r in rows), sum(r[3] for r in rows)
        precision = f"{matched / cands:.2f}" if cands else "-"
        ratio = statistics.median(r[1] / r[0][4] for r in rows)
        print(f"{db_name}\t{size}\t{len(rows)}\t{total:.4f}\t" + "\t".join(f"{p:.4f}" for p in phase) + f"\t{scan:.4f}\t{scan / total:.1f}x\t{ratio:.1f}x\t{precision}")
shutil.rmtree(scratch)
