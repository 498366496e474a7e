#!/usr/bin/env python3
"""How a query's time grows when the database holds many graphs the query
cannot match.

usage: padded_growth.py BUILD_DIR [ROUNDS]   (ROUNDS defaults to 5)

The plain database is molecules_small_db.txt of the sample data
(../shared/data beside the project). The padded one is 20,000 graphs from
../shared/tools/gen_db.py, their labels renamed to tokens no query uses
(Z0..Z19), followed by the molecules: every molecule keeps its place among
the molecules, 20,000 graph numbers later. Both are written to a temporary
folder and indexed with `omvik build -q`.

For every query file of molecules_small: `omvik query -j 1` (TSV to
/dev/null) and `omvik_console -f` (in a temporary working folder) on both
databases, interleaved, ROUNDS each, whole-process wall time; then
`omvik query -j 1 --stats` on both, ROUNDS each, for the phases. Per query
size: medians over the queries of each query's median, the growth from plain
to padded, the phases of omvik (and the console's own timing columns), and
whether the padded answers are the plain ones with graph numbers shifted by
20,000, for both programs."""
import collections, json, os, re, statistics, subprocess, sys, tempfile, time

PADDING = 20000
GENERATOR = ["--graphs", str(PADDING), "--nodes", "22", "--degree", "2.2", "--labels", "20", "--skew", "zipf", "--seed", "1", "--prefix", "pad"]


def wall(command, cwd):
    start = time.perf_counter()
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if result.returncode not in (0, 1):  # omvik says 1 when nothing matched
        sys.exit(f"{' '.join(command)}: exit status {result.returncode}")
    return elapsed, result.stdout


def console_phases(stdout):
    """load, filter (its query tree and tree matching) and verify seconds from the console's timing line."""
    columns = stdout.decode().splitlines()[0].split("\t")
    load, tree, tree_match, verify = (float(c) for c in columns[2:6])
    return {"load": load, "filter": tree + tree_match, "verify": verify}


def omvik_phases(command, stats):
    subprocess.run(command + ["--stats", stats], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    line = json.loads(open(stats).readline())
    return {"load": line["load_seconds"], "filter": line["filter_seconds"], "verify": line["verify_seconds"], "candidates": line["candidates"]}


def shifted(lines, column):
    """Match lines with the graph number in `column` moved back by the padding; None if one falls inside it."""
    out = []
    for line in lines:
        fields = line.split("\t")
        graph = int(fields[column]) - PADDING
        if graph < 0:
            return None
        fields[column] = str(graph)
        out.append("\t".join(fields))
    return out


def labels_of(path):
    """The set of labels of a database or query file."""
    tokens = open(path).read().split()
    labels, at = set(), 0
    while at < len(tokens):
        nodes = int(tokens[at + 1])
        labels.update(tokens[at + 2:at + 2 + nodes])
        at += 2 + nodes
        at += 1 + 2 * max(int(tokens[at]), 0)
    return labels


def size_of(query_name):
    match = re.match(r"q(\d+)_", query_name)
    return f"{match.group(1)} edges" if match else {"qnode": "single node", "qabsent": "absent label"}[query_name.split("_")[0]]


def growth(plain, padded):
    return f"{100 * (padded - plain) / plain:+.0f}%"


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    shared = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared"))
    omvik = os.path.join(build, "omvik")
    console = os.path.join(build, "omvik_console")
    scratch = tempfile.TemporaryDirectory()
    folders = {kind: os.path.join(scratch.name, kind) for kind in ("plain", "padded")}
    for folder in folders.values():
        os.mkdir(folder)

    molecules = open(os.path.join(shared, "data", "molecules_small_db.txt")).read()
    generated = os.path.join(scratch.name, "generated.txt")
    subprocess.run([sys.executable, os.path.join(shared, "tools", "gen_db.py"), *GENERATOR, "--out", generated], check=True)
    # The generator's labels are L0..L19, and only labels are tokens of that shape.
    padding = re.sub(r"(?<!\S)L(\d+)(?!\S)", r"Z\1", open(generated).read())
    dbs = {kind: os.path.join(folders[kind], "db.txt") for kind in folders}
    open(dbs["plain"], "w").write(molecules)
    open(dbs["padded"], "w").write(padding + molecules)
    for db in dbs.values():
        subprocess.run([omvik, "build", "-q", db], check=True)

    queries_dir = os.path.join(shared, "data", "queries", "molecules_small")
    queries = sorted(f for f in os.listdir(queries_dir) if f.endswith(".txt"))
    query_labels = set().union(*(labels_of(os.path.join(queries_dir, q)) for q in queries))
    padding_labels = sorted(labels_of(dbs["padded"]) - labels_of(dbs["plain"]), key=lambda z: int(z[1:]))
    if query_labels.intersection(padding_labels):
        sys.exit(f"queries use padding labels {sorted(query_labels.intersection(padding_labels))}")
    sizes = {kind: f"{os.path.getsize(db) / 1e6:.2f} MB text, {os.path.getsize(db + '.index') / 1e6:.2f} MB index" for kind, db in dbs.items()}
    print(f"rounds per figure: {rounds}; omvik -j 1")
    print(f"plain: molecules_small_db.txt, 2,000 graphs ({sizes['plain']})")
    print(f"padded: gen_db.py {' '.join(GENERATOR)}, labels renamed to {padding_labels[0]}..{padding_labels[-1]}, "
          f"then the molecules ({sizes['padded']})")

    by_size = collections.defaultdict(list)
    differences = []
    stats = os.path.join(scratch.name, "stats.jsonl")
    for name in queries:
        query = os.path.join(queries_dir, name)
        omvik_of = {kind: [omvik, "query", "-q", "-j", "1", db, query] for kind, db in dbs.items()}
        console_of = {kind: [console, "-f", db, query] for kind, db in dbs.items()}

        answers = {}
        for kind in dbs:
            answers[kind, "omvik"] = wall(omvik_of[kind], folders[kind])[1].decode().splitlines()
            wall(console_of[kind], folders[kind])
            answers[kind, "console"] = open(os.path.join(folders[kind], "matches")).read().splitlines()
        for program, column in (("omvik", 1), ("console", 0)):
            if shifted(answers["padded", program], column) != answers["plain", program]:
                differences.append(f"{name}: {program}: {len(answers['plain', program])} matches plain, "
                                   f"{len(answers['padded', program])} padded, not the same once shifted")

        times = collections.defaultdict(list)
        phases = collections.defaultdict(list)
        for _ in range(rounds):
            for kind in dbs:
                times["omvik", kind].append(wall(omvik_of[kind], folders[kind])[0])
                elapsed, stdout = wall(console_of[kind], folders[kind])
                times["console", kind].append(elapsed)
                phases["console", kind].append(console_phases(stdout))
        for _ in range(rounds):
            for kind in dbs:
                phases["omvik", kind].append(omvik_phases(omvik_of[kind], stats))
        row = {key: statistics.median(v) for key, v in times.items()}
        for key, runs in phases.items():
            for phase in runs[0]:
                row[(*key, phase)] = statistics.median(r[phase] for r in runs)
        by_size[size_of(name)].append(row)

    order = ["4 edges", "8 edges", "12 edges", "16 edges", "single node", "absent label"]
    table = [(size, len(by_size[size]), {k: statistics.median(r[k] for r in by_size[size]) for k in by_size[size][0]})
             for size in sorted(by_size, key=order.index)]
    print("\nwhole process, seconds")
    print("size\tqueries\tomvik_plain\tomvik_padded\tomvik_growth\tconsole_plain\tconsole_padded\tconsole_growth")
    for size, count, m in table:
        print(f"{size}\t{count}\t{m['omvik', 'plain']:.4f}\t{m['omvik', 'padded']:.4f}\t{growth(m['omvik', 'plain'], m['omvik', 'padded'])}\t"
              f"{m['console', 'plain']:.4f}\t{m['console', 'padded']:.4f}\t{growth(m['console', 'plain'], m['console', 'padded'])}")
    for program, source in (("omvik", "--stats"), ("console", "its timing line; filter = query tree + tree matching")):
        print(f"\n{program} phases, seconds plain -> padded ({source})")
        candidates = "\tcandidates" if program == "omvik" else ""
        print(f"size\tload\tfilter\tverify{candidates}")
        for size, count, m in table:
            cells = [f"{m[program, 'plain', p]:.5f} -> {m[program, 'padded', p]:.5f}" for p in ("load", "filter", "verify")]
            if program == "omvik":
                cells.append(f"{m[program, 'plain', 'candidates']:g} -> {m[program, 'padded', 'candidates']:g}")
            print(f"{size}\t" + "\t".join(cells))
    if differences:
        print(f"\npadded answers that are not the plain ones shifted by {PADDING:,}:")
        print("\n".join(differences))
    else:
        print(f"\nomvik and the console: on all {len(queries)} queries the padded answers are the plain ones, graph numbers shifted by {PADDING:,}")


if __name__ == "__main__":
    main()
