#!/usr/bin/env python3
"""How much faster `omvik query` runs on every CPU than on one, on queries
with enough verification to share.

usage: all_cores.py BUILD_DIR [ROUNDS] [COPIES]   (ROUNDS 5, COPIES 100)

The database is molecules_small_db.txt of the sample data (../shared/data
beside the project) repeated COPIES times (copies add graphs, not label
paths), indexed with `omvik build -q`. Every query file of molecules_small
is run once with `omvik query -j 1 --stats`; those whose verification takes
at least 50 ms are then timed whole-process, `-j 1` against `-j N` (N the
CPUs this process may use), interleaved, ROUNDS each, the TSV written to
/dev/null, with each run's peak resident memory. Both outputs are checked
byte for byte. Prints per query the medians, the speed-up and the ratio of
peak memory."""
import hashlib, json, os, statistics, subprocess, sys, tempfile, time

from molecule_copies import QUERIES, write_molecule_copies


def timed(command):
    """Wall seconds and peak resident KiB of one run, output to /dev/null."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as sink:
        process = subprocess.Popen(command, stdout=sink, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) not in (0, 1):
        sys.exit(f"{' '.join(command)}: exit status {os.waitstatus_to_exitcode(status)}")
    return elapsed, usage.ru_maxrss


def output_of(command, folder, name):
    """A digest of what `command` writes, kept out of this process's memory:
    a child's peak memory counts the parent's at the fork."""
    path = os.path.join(folder, name + ".tsv")
    with open(path, "wb") as out:
        subprocess.run(command, stdout=out, stderr=subprocess.DEVNULL)
    digest = hashlib.sha256()
    with open(path, "rb") as written:
        for block in iter(lambda: written.read(1 << 20), b""):
            digest.update(block)
    os.unlink(path)
    return digest.hexdigest()


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    copies = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    omvik = os.path.join(build, "omvik")
    threads = len(os.sched_getaffinity(0))
    scratch = tempfile.TemporaryDirectory()
    db = os.path.join(scratch.name, "db.txt")
    write_molecule_copies(db, copies)
    subprocess.run([omvik, "build", "-q", db], check=True)
    queries_dir = QUERIES
    stats = os.path.join(scratch.name, "stats.jsonl")

    heavy = []
    for name in sorted(f for f in os.listdir(queries_dir) if f.endswith(".txt")):
        query = os.path.join(queries_dir, name)
        subprocess.run([omvik, "query", "-j", "1", "--stats", stats, db, query], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        verify = json.loads(open(stats).readline())["verify_seconds"]
        if verify >= 0.05:
            heavy.append((name, query, verify))

    print(f"molecules_small_db.txt x{copies} ({os.path.getsize(db) / 1e6:.1f} MB, {2000 * copies:,} graphs); "
          f"{rounds} rounds; -j {threads} against -j 1; queries with at least 50 ms of -j 1 verification: {len(heavy)}")
    print("query\tverify_j1_s\tj1_s\tjN_s\tspeedup\tj1_peak_MiB\tjN_peak_MiB\tpeak_ratio\tsame_output")
    for name, query, verify in heavy:
        one = [omvik, "query", "-j", "1", db, query]
        every = [omvik, "query", "-j", str(threads), db, query]
        same = output_of(one, scratch.name, "one") == output_of(every, scratch.name, "every")
        times = {"one": [], "every": []}
        peaks = {"one": [], "every": []}
        for _ in range(rounds):
            for kind, command in (("one", one), ("every", every)):
                elapsed, peak = timed(command)
                times[kind].append(elapsed)
                peaks[kind].append(peak / 1024)
        t1, tn = statistics.median(times["one"]), statistics.median(times["every"])
        p1, pn = statistics.median(peaks["one"]), statistics.median(peaks["every"])
        print(f"{name}\t{verify:.3f}\t{t1:.4f}\t{tn:.4f}\t{t1 / tn:.2f}\t{p1:.1f}\t{pn:.1f}\t{pn / p1:.2f}\t{'yes' if same else 'NO'}")


if __name__ == "__main__":
    main()
