#!/usr/bin/env python3
"""The cost of edge labels to queries without them: two builds side by side.

usage: edge_label_overhead.py BEFORE_BUILD_DIR AFTER_BUILD_DIR [ROUNDS] [--instructions]

BEFORE is a build without edge labels, AFTER one with them. On each sample
database (../shared/data beside the project), and on a copy of it with every
edge labelled `-` (read as the bare numbers by a build without labels), every
query file of that database is answered by one `omvik query -j 1 --count
--total --stats`, the two builds in turn, ROUNDS times each; the figure is
the sum of the queries' verification seconds, as median per build and the
ratio AFTER / BEFORE. The full match lists of both builds are compared once:
they must be the same bytes. On a machine shared with other work the times
wander by more than the few per cent asked about: --instructions also counts
the instructions of one whole `omvik query` of each build under valgrind's
callgrind, which do not."""
import glob, json, os, re, statistics, subprocess, sys, tempfile

before, after = (os.path.abspath(os.path.join(d, "omvik")) for d in sys.argv[1:3])
rounds = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3].isdigit() else 9
instructions = "--instructions" in sys.argv
shared = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "data")
scratch = tempfile.mkdtemp()


def verify_seconds(omvik, db, queries):
    stats = os.path.join(scratch, "stats.jsonl")
    subprocess.run([omvik, "query", "-j", "1", "--count", "--total", "--stats", stats, db] + queries,
                   stdout=subprocess.DEVNULL, check=True)
    with open(stats) as lines:
        return sum(json.loads(line)["verify_seconds"] for line in lines)


def matches(omvik, db, queries):
    return subprocess.run([omvik, "query", "-j", "1", db] + queries, stdout=subprocess.PIPE, check=True).stdout


def instruction_count(omvik, db, queries):
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", omvik, "query", "-j", "1",
                          "--count", "--total", db] + queries, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(re.search(r"Collected : (\d+)", run.stderr).group(1))


def labelled_copy(db, name):
    """Every edge's second number given the suffix ':-'."""
    text = open(db).read()
    tokens = text.split()
    out, i = [], 0
    while i < len(tokens):
        out.append(tokens[i])  # header
        n = int(tokens[i + 1])
        out.extend(tokens[i + 1:i + 2 + n])
        m = int(tokens[i + 2 + n])
        out.append(tokens[i + 2 + n])
        at = i + 3 + n
        for e in range(max(m, 0)):
            out.extend([tokens[at + 2 * e], tokens[at + 2 * e + 1] + ":-"])
        i = at + 2 * max(m, 0)
    path = os.path.join(scratch, name)
    with open(path, "w") as f:
        f.write(" ".join(out) + "\n")
    return path


print("database\tbefore_s\tafter_s\tafter/before\tsame_matches" + ("\tinstructions_after/before" if instructions else ""))
for db_file in sorted(glob.glob(os.path.join(shared, "*_db.txt"))):
    name = os.path.basename(db_file)[:-len("_db.txt")]
    queries = sorted(glob.glob(os.path.join(shared, "queries", name, "q*.txt")))
    plain = os.path.join(scratch, name + ".txt")
    with open(plain, "w") as f:
        f.write(open(db_file).read())
    for db in (plain, labelled_copy(plain, name + "_labelled.txt")):
        subprocess.run([after, "build", "-q", db], check=True)
        same = matches(before, db, queries) == matches(after, db, queries)
        verify_seconds(before, db, queries), verify_seconds(after, db, queries)
        times = {before: [], after: []}
        for _ in range(rounds):
            for omvik in (before, after):
                times[omvik].append(verify_seconds(omvik, db, queries))
        b, a = statistics.median(times[before]), statistics.median(times[after])
        line = f"{os.path.basename(db)}\t{b:.4f}\t{a:.4f}\t{a / b:.3f}\t{same}"
        if instructions:
            line += f"\t{instruction_count(after, db, queries) / instruction_count(before, db, queries):.4f}"
        print(line)
