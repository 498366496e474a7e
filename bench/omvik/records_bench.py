#!/usr/bin/env python3
"""Times `omvik query --records` against `--graphs` on SD files.

usage: records_bench.py BUILD_DIR [ROUNDS] [COPIES]

The molecules are rdkit-data's cdk2.sdf (47 SD records with data fields),
repeated COPIES times (default 2000) into mols.sdf, and gzipped into
mols.sdf.gz; both are converted and indexed before timing. For two
queries: `--graphs`, `--records` (which copies each hit's record out of
mols.sdf, seeking to it) and `--records` on the gzipped file (read forward
through gzip up to the last hit), with the bytes each writes. Whole-process
wall times, medians of ROUNDS runs (default 5), the commands run in turn."""
import os, shutil, statistics, subprocess, sys, tempfile, time

build = os.path.abspath(sys.argv[1])
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
copies = int(sys.argv[3]) if len(sys.argv) > 3 else 2000
omvik = os.path.join(build, "omvik")
cdk2 = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf"
scratch = tempfile.mkdtemp()


def run(args):
    """Wall seconds and bytes written of one run."""
    start = time.perf_counter()
    done = subprocess.run([omvik] + args, cwd=scratch, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if done.returncode not in (0, 1):
        sys.exit(f"omvik {' '.join(args)} exited {done.returncode}")
    return time.perf_counter() - start, len(done.stdout)


try:
    with open(os.path.join(scratch, "mols.sdf"), "w") as out:
        out.write(open(cdk2).read() * copies)
    subprocess.run(["gzip", "-k", "mols.sdf"], cwd=scratch, check=True)
    for db in ("mols.sdf", "mols.sdf.gz"):
        subprocess.run([omvik, "build", "-q", db], cwd=scratch, check=True)
    print(f"{47 * copies} molecules, {os.path.getsize(os.path.join(scratch, 'mols.sdf')) / 1e6:.1f} MB; "
          f"medians of {rounds} runs")
    for smiles in ("c1ccccc1C(=O)N", "C(=O)O"):
        variants = [("--graphs", ["mols.sdf", "--graphs"]), ("--records", ["mols.sdf", "--records"]),
                    ("--records .gz", ["mols.sdf.gz", "--records"])]
        times = {name: [] for name, _ in variants}
        sizes = {}
        for round in range(rounds + 1):
            for name, args in variants:
                seconds, sizes[name] = run(["query", args[0], "--smiles", smiles] + args[1:])
                if round > 0:
                    times[name].append(seconds)
        print(smiles)
        for name, _ in variants:
            print(f"  {name:14} {statistics.median(times[name]):7.3f} s  {sizes[name] / 1e6:8.2f} MB out")
finally:
    shutil.rmtree(scratch)
