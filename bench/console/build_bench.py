#!/usr/bin/env python3
"""Times `omvik_console -b` on the sample databases and reports throughput.

usage: build_bench.py BUILD_DIR [RUNS]

Each database is copied to a scratch folder (the index is written beside it),
built RUNS times; the median indexing and writing phases (columns 3 and 4 of
the timing line) give graphs/s, input MB/s, walks/s and index MB/s; peak
resident memory comes from /usr/bin/time."""
import os, shutil, statistics, subprocess, sys, tempfile

build = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "data")
program = os.path.join(build, "omvik_console")
stats = os.path.join(build, "bench", "console", "bench_stats")

print("database\tgraphs\tindexing_s\tgraphs_per_s\tinput_MB_per_s\twalks_per_s\twriting_s\tindex_MB_per_s\tindex_MB\tpeak_MB")
for name in ("molecules_small_db.txt", "synth_10k_db.txt"):
    scratch = tempfile.mkdtemp()
    db = os.path.join(scratch, name)
    shutil.copy(os.path.join(data, name), db)
    graphs = sum(1 for line in open(db) if line.startswith("#"))
    indexing, writing, peaks = [], [], []
    for _ in range(runs):
        run = subprocess.run(["/usr/bin/time", "-f", "%M", program, "-b", db], capture_output=True, text=True, check=True)
        columns = run.stdout.strip().split("\t")
        indexing.append(float(columns[2]))
        writing.append(float(columns[3]))
        peaks.append(int(run.stderr.strip().splitlines()[-1]) / 1024)
    walks = int(dict(l.split("\t") for l in subprocess.run([stats, "walks", db + ".index"], capture_output=True, text=True, check=True).stdout.split("\n") if l)["walks"])
    size_mb = os.path.getsize(db) / 1e6
    index_mb = os.path.getsize(db + ".index") / 1e6
    t, w = statistics.median(indexing), statistics.median(writing)
    print(f"{name}\t{graphs}\t{t:.4f}\t{graphs / t:.0f}\t{size_mb / t:.1f}\t{walks / t / 1e6:.1f}M\t{w:.4f}\t{index_mb / w:.0f}\t{index_mb:.1f}\t{statistics.median(peaks):.1f}")
    shutil.rmtree(scratch)
