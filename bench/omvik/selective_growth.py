#!/usr/bin/env python3
"""How a selective query's time grows with a collection that holds more
graphs but not more answers.

usage: selective_growth.py BUILD_DIR [ROUNDS] [--copies 50] [--edges 8,12,16]

ROUNDS defaults to 5. The plain database is molecules_small_db.txt of the
sample data (../shared/data beside the project); the grown one is the same
molecules followed by COPIES - 1 copies of them whose every label is renamed
(C becomes ZC), which no query names: every graph keeps its number, and
every answer stays what it is on the plain database while the collection,
its graph offsets and its index grow COPIES times. Both are written to a
temporary folder and indexed with `omvik build -q`.

For every query file of those sizes: `omvik query -q --graphs` (every CPU)
on both, interleaved, ROUNDS each, whole-process wall time, and the
medians of load and filter seconds from `--stats`. Printed per query, then
per size the medians over its queries, with the growth as a ratio; the
answers of the two databases must be equal, any difference is printed."""
import argparse, collections, json, os, re, statistics, subprocess, sys, tempfile, time

from molecule_copies import QUERIES, SHARED


def wall(command):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if result.returncode not in (0, 1):  # omvik says 1 when nothing matched
        sys.exit(f"{' '.join(command)}: exit status {result.returncode}")
    return elapsed, result.stdout


def renamed(text):
    """The database `text` with every label given a Z in front: a graph is a
    header line, a node count line, a line of labels, then its edges."""
    lines = text.split("\n")
    for at, line in enumerate(lines):
        if line.startswith("#"):
            lines[at + 2] = " ".join("Z" + label for label in lines[at + 2].split())
    return "\n".join(lines)


def load_and_filter(command, stats):
    subprocess.run(command + ["--stats", stats], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    line = json.loads(open(stats).readline())
    return line["load_seconds"] + line["filter_seconds"]


def main():
    parser = argparse.ArgumentParser(description="selective queries on a collection grown without answers")
    parser.add_argument("build")
    parser.add_argument("rounds", nargs="?", type=int, default=5)
    parser.add_argument("--copies", type=int, default=50)
    parser.add_argument("--edges", default="8,12,16")
    arguments = parser.parse_args()
    omvik = os.path.join(os.path.abspath(arguments.build), "omvik")
    edges = {int(e) for e in arguments.edges.split(",")}
    scratch = tempfile.TemporaryDirectory()
    molecules = open(os.path.join(SHARED, "data", "molecules_small_db.txt")).read()
    if not molecules.endswith("\n") or "\r" in molecules:
        sys.exit("the molecules are not in the line layout this benchmark renames")
    dbs = {"plain": os.path.join(scratch.name, "plain.txt"), "grown": os.path.join(scratch.name, "grown.txt")}
    open(dbs["plain"], "w").write(molecules)
    open(dbs["grown"], "w").write(molecules + renamed(molecules) * (arguments.copies - 1))
    for db in dbs.values():
        subprocess.run([omvik, "build", "-q", db], check=True)
    print(f"rounds per figure: {arguments.rounds}; omvik query -q --graphs -j {len(os.sched_getaffinity(0))}")
    for kind, db in dbs.items():
        print(f"{kind}: {os.path.getsize(db) / 1e6:.1f} MB text, {os.path.getsize(db + '.index') / 1e6:.1f} MB index, "
              f"{os.path.getsize(db + '.index.omvik') / 1e6:.2f} MB sidecar")

    names = sorted(n for n in os.listdir(QUERIES) if re.match(r"q(\d+)_", n) and int(re.match(r"q(\d+)_", n).group(1)) in edges)
    stats = os.path.join(scratch.name, "stats.jsonl")
    by_size = collections.defaultdict(list)
    differences = []
    print("\nquery\tgraphs\tplain_s\tgrown_s\tgrown/plain\tload+filter_plain_s\tload+filter_grown_s")
    for name in names:
        query = os.path.join(QUERIES, name)
        command = {kind: [omvik, "query", "-q", "--graphs", db, query] for kind, db in dbs.items()}
        answers = {kind: wall(command[kind])[1] for kind in dbs}
        if answers["plain"] != answers["grown"]:
            differences.append(name)
        times = collections.defaultdict(list)
        for _ in range(arguments.rounds):
            for kind in dbs:
                times[kind].append(wall(command[kind])[0])
                times[kind, "phases"].append(load_and_filter(command[kind], stats))
        m = {key: statistics.median(v) for key, v in times.items()}
        m["graphs"] = len(answers["plain"].splitlines())
        by_size[re.match(r"q(\d+)_", name).group(1) + " edges"].append(m)
        print(f"{name[:-4]}\t{m['graphs']}\t{m['plain']:.4f}\t{m['grown']:.4f}\t{m['grown'] / m['plain']:.2f}\t"
              f"{m['plain', 'phases']:.5f}\t{m['grown', 'phases']:.5f}")

    print("\nsize\tqueries\tgraphs\tplain_s\tgrown_s\tgrown/plain\tload+filter_plain_s\tload+filter_grown_s")
    for size in sorted(by_size, key=lambda s: int(s.split()[0])):
        rows = by_size[size]
        m = {k: statistics.median(r[k] for r in rows) for k in rows[0]}
        print(f"{size}\t{len(rows)}\t{m['graphs']:g}\t{m['plain']:.4f}\t{m['grown']:.4f}\t{m['grown'] / m['plain']:.2f}\t"
              f"{m['plain', 'phases']:.5f}\t{m['grown', 'phases']:.5f}")
    if differences:
        print(f"\nanswers that differ between plain and grown: {', '.join(differences)}")
    else:
        print(f"\nthe grown answers are the plain ones on all {len(names)} queries")


if __name__ == "__main__":
    main()
