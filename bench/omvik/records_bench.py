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

CDK2 = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf"


def timed(omvik, folder, args):
    """Wall seconds and bytes written of one run of omvik with `args`."""
    start = time.perf_counter()
    done = subprocess.run([omvik] + args, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if done.returncode not in (0, 1):
        sys.exit(f"omvik {' '.join(args)} exited {done.returncode}")
    return time.perf_counter() - start, len(done.stdout)


def main(build, rounds=5, copies=2000):
    omvik = os.path.join(build, "omvik")
    folder = tempfile.mkdtemp()
    try:
        with open(os.path.join(folder, "mols.sdf"), "w") as out:
            out.write(open(CDK2).read() * copies)
        subprocess.run(["gzip", "-k", "mols.sdf"], cwd=folder, check=True)
        for db in ("mols.sdf", "mols.sdf.gz"):
            subprocess.run([omvik, "build", "-q", db], cwd=folder, check=True)
        megabytes = os.path.getsize(os.path.join(folder, "mols.sdf")) / 1e6
        print(f"{47 * copies} molecules, {megabytes:.1f} MB; medians of {rounds} runs")
        variants = {"--graphs": ["mols.sdf", "--graphs"], "--records": ["mols.sdf", "--records"],
                    "--records .gz": ["mols.sdf.gz", "--records"]}
        for smiles in ("c1ccccc1C(=O)N", "C(=O)O"):
            times = {name: [] for name in variants}
            sizes = {}
            for round in range(rounds + 1):
                for name, (db, *options) in variants.items():
                    seconds, sizes[name] = timed(omvik, folder, ["query", db, "--smiles", smiles] + options)
                    if round > 0:
                        times[name].append(seconds)
            print(smiles)
            for name in variants:
                print(f"  {name:14} {statistics.median(times[name]):7.3f} s  {sizes[name] / 1e6:8.2f} MB out")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]), *(int(value) for value in sys.argv[2:4]))
