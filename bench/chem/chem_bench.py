#!/usr/bin/env python3
"""Times omvik on SMILES and SD files.

usage: chem_bench.py BUILD_DIR [ROUNDS] [COPIES]

The molecules are rdkit-data's Fastcluster test set (47 molecules, as SMILES
and as SD records with hydrogens and 3D coordinates), repeated COPIES times
(default 4000 for SMILES, a twentieth of it for SD) into one file each.
- records per second: `omvik convert -j 1` and on every CPU, SMILES and SD;
- `omvik build mols.smi` from nothing (its conversion and index removed
  before each run) against `omvik convert mols.smi -o mols.txt` then
  `omvik build mols.txt`;
- the start of `omvik query` on a four-graph text database (20 times
  ROUNDS runs): with omvik-chem
  beside omvik, and with omvik copied alone into a folder of its own.
Whole-process wall times, medians of ROUNDS runs (default 5); commands
compared with each other run in turn."""
import glob, os, shutil, statistics, subprocess, sys, tempfile, time

build = os.path.abspath(sys.argv[1])
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
copies = int(sys.argv[3]) if len(sys.argv) > 3 else 4000
omvik = os.path.join(build, "omvik")
data = "/usr/share/RDKit/Contrib/Fastcluster/testdata"
scratch = tempfile.mkdtemp()


def wall(command, cwd=scratch):
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def median_of(*commands, before=None):
    """Medians of each command, run in turn `rounds` times after a warm-up; `before` runs untimed ahead of each."""
    times = [[] for _ in commands]
    for round in range(rounds + 1):
        for command, taken in zip(commands, times):
            if before:
                before()
            seconds = sum(wall(step) for step in command)
            if round > 0:
                taken.append(seconds)
    return [statistics.median(taken) for taken in times]


def remove_conversions():
    for path in glob.glob(os.path.join(scratch, "mols.smi.omvik.*")) + glob.glob(os.path.join(scratch, "mols.txt*")):
        os.remove(path)


smiles_records = open(os.path.join(data, "converted.smi")).read().split("\n", 1)[1]
with open(os.path.join(scratch, "mols.smi"), "w") as out:
    out.write(smiles_records * copies)
sd_copies = max(1, copies // 20)
with open(os.path.join(scratch, "mols.sdf"), "w") as out:
    out.write(open(os.path.join(data, "cdk2.sdf")).read() * sd_copies)
cpus = len(os.sched_getaffinity(0))
print(f"rounds per figure: {rounds}; {cpus} CPUs")

for name, records in (("mols.smi", 47 * copies), ("mols.sdf", 47 * sd_copies)):
    one, every = median_of([[omvik, "convert", "-q", "-j", "1", name, "-o", "out.txt"]],
                           [[omvik, "convert", "-q", "-j", str(cpus), name, "-o", "out.txt"]])
    print(f"{name}: {records:,} records; one CPU {records / one:,.0f} records/s ({one:.2f} s), "
          f"{cpus} CPUs {records / every:,.0f} records/s ({every:.2f} s), {one / every:.1f}x")

direct, two_steps = median_of([[omvik, "build", "-q", "mols.smi"]],
                              [[omvik, "convert", "-q", "mols.smi", "-o", "mols.txt"], [omvik, "build", "-q", "mols.txt"]],
                              before=remove_conversions)
print(f"omvik build mols.smi: {direct:.2f} s; convert then build: {two_steps:.2f} s; ratio {direct / two_steps:.3f}")

with open(os.path.join(scratch, "db.txt"), "w") as out:
    out.write("#g0 3 C O C 2 0 1 1 2\n#g1 1 Na 0\n#g2 4 C C O N 3 0 1 1 2 2 3\n#g3 2 N O 1 0 1\n")
with open(os.path.join(scratch, "q.txt"), "w") as out:
    out.write("#q 2 N O 1 0 1\n")
subprocess.run([omvik, "build", "-q", "db.txt"], cwd=scratch, check=True)
# Both copies on the same file system, so that only the helper differs.
beside, alone = os.path.join(scratch, "beside"), os.path.join(scratch, "alone")
for folder, programs in ((beside, ("omvik", "omvik-chem")), (alone, ("omvik",))):
    os.mkdir(folder)
    for program in programs:
        shutil.copy(os.path.join(build, program), folder)
query = ["query", "-j", "1", "--graphs", "db.txt", "q.txt"]
saved_rounds, rounds = rounds, rounds * 20
with_helper, without_helper = median_of([[os.path.join(beside, "omvik")] + query], [[os.path.join(alone, "omvik")] + query])
rounds = saved_rounds
print(f"omvik query start on a text database: with omvik-chem installed {with_helper * 1000:.2f} ms, "
      f"without {without_helper * 1000:.2f} ms")
shutil.rmtree(scratch)
