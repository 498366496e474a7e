#!/usr/bin/env python3
"""Times `omvik build -j 15` and `-j 1` against `omvik_console -b`, in turn.

usage: build_bench.py BUILD_DIR [ROUNDS [BEFORE_BUILD_DIR]]

Databases: synth_10k, and molecules_small repeated ten times (one graph file
of ten copies), copied to a scratch folder. Each round runs the three
builds one after the other, each on a copy of its own, so that the machine's
load at that moment falls on all three alike. Prints per database the
median whole-process wall time, processor time and peak resident memory
(/usr/bin/time) of each, the console's time over omvik's, the peak of -j 15 over that of -j 1,
and whether every index of omvik is byte for byte the console's. Given
BEFORE_BUILD_DIR, the omvik built there runs in the same rounds too, so that
a change is measured side by side under the same load."""
import filecmp, os, shutil, statistics, subprocess, sys, tempfile, time

build = os.path.abspath(sys.argv[1])
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
before = os.path.join(os.path.abspath(sys.argv[3]), "omvik") if len(sys.argv) > 3 else None
data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "data")
omvik = os.path.join(build, "omvik")
console = os.path.join(build, "omvik_console")
scratch = tempfile.mkdtemp()


def database(name):
    if name == "mol10":
        text = open(os.path.join(data, "molecules_small_db.txt"), "rb").read()
        return text * 10
    return open(os.path.join(data, name + "_db.txt"), "rb").read()


def timed(command):
    """Wall seconds, processor seconds (user and system) and peak resident KB of
    one run. The peak is /usr/bin/time's %M: a child forked from this process
    would count this process's memory. Processor time is the steadier figure
    on a machine that others load."""
    start = time.perf_counter()
    run = subprocess.run(["/usr/bin/time", "-f", "%M %U %S"] + command, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    if run.returncode != 0:
        sys.exit(f"{' '.join(command)} failed: {run.stderr.strip()}")
    kb, user, system = run.stderr.strip().splitlines()[-1].split()
    return seconds, float(user) + float(system), int(kb)


builders = {
    "omvik -j 15": lambda db: [omvik, "build", "-q", "-j", "15", db],
    "omvik -j 1": lambda db: [omvik, "build", "-q", "-j", "1", db],
    "console -b": lambda db: [console, "-b", db],
}
if before:
    builders["before -j 15"] = lambda db: [before, "build", "-q", "-j", "15", db]
    builders["before -j 1"] = lambda db: [before, "build", "-q", "-j", "1", db]

print(f"rounds: {rounds}")
print("database\tbuilder\tmedian_s\tmedian_cpu_s\tpeak_MB")
for name in ("synth_10k", "mol10"):
    text = database(name)
    paths = {}
    for builder in builders:
        paths[builder] = os.path.join(scratch, f"{name}_{builder.replace(' ', '').replace('-', '_')}.txt")
        open(paths[builder], "wb").write(text)
    seconds = {builder: [] for builder in builders}
    cpu = {builder: [] for builder in builders}
    peaks = {builder: [] for builder in builders}
    for builder, command in builders.items():  # warm-up
        timed(command(paths[builder]))
    for _ in range(rounds):
        for builder, command in builders.items():
            s, c, kb = timed(command(paths[builder]))
            seconds[builder].append(s)
            cpu[builder].append(c)
            peaks[builder].append(kb)
    median = {builder: statistics.median(seconds[builder]) for builder in builders}
    median_cpu = {builder: statistics.median(cpu[builder]) for builder in builders}
    peak = {builder: max(peaks[builder]) / 1024 for builder in builders}
    for builder in builders:
        print(f"{name}\t{builder}\t{median[builder]:.3f}\t{median_cpu[builder]:.3f}\t{peak[builder]:.1f}")
    console_index = paths["console -b"] + ".index"
    same = all(filecmp.cmp(paths[b] + ".index", console_index, shallow=False) for b in builders if b != "console -b")
    print(f"{name}\tconsole/omvik -j 15 {median['console -b'] / median['omvik -j 15']:.2f}x\t"
          f"console/omvik -j 1 {median['console -b'] / median['omvik -j 1']:.2f}x "
          f"(processor {median_cpu['console -b'] / median_cpu['omvik -j 1']:.2f}x)\t"
          f"peak -j 15 / -j 1 {peak['omvik -j 15'] / peak['omvik -j 1']:.2f} (largest of each)\t"
          f"index bytes {'identical' if same else 'DIFFER'}")
    if before:
        print(f"{name}\tbefore: console/omvik -j 1 {median['console -b'] / median['before -j 1']:.2f}x "
              f"(processor {median_cpu['console -b'] / median_cpu['before -j 1']:.2f}x)\t"
              f"peak -j 15 / -j 1 {peak['before -j 15'] / peak['before -j 1']:.2f}\t"
              f"-j 15 time after/before {median['omvik -j 15'] / median['before -j 15']:.2f} "
              f"(processor {median_cpu['omvik -j 15'] / median_cpu['before -j 15']:.2f})")
shutil.rmtree(scratch)
