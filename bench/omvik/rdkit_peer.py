#!/usr/bin/python3
"""Times `omvik query` against RDKit's SubstructLibrary, the search chemists
compare with, on the ten-fold molecules.

usage: rdkit_peer.py BUILD_DIR [ROUNDS]   (ROUNDS defaults to 5)

Needs RDKit for the interpreter that runs it (Debian's python3-rdkit lives
in /usr/bin/python3). The database is molecules_small_db.txt of the sample
data (../shared/data beside the project) repeated ten times, written to a
temporary folder and indexed with `omvik build -q`.

RDKit's side: each graph becomes a molecule of unsanitized atoms by element
symbol and single bonds, held by a CachedMolHolder with a PatternHolder
(pattern fingerprints screen before the search); each query becomes a query
molecule of atoms by element joined by any-bond queries (`~`), so that both
sides answer the same question: label-preserving subgraph monomorphism,
bonds ignored. For every query file, the set of matching graphs of RDKit and
of `omvik query --graphs` must be equal; any difference is printed.

Per query size, medians over the queries of each query's median over ROUNDS
interleaved runs, all wall time:
- RDKit resident: GetMatches alone (every core) in this long-running process;
- RDKit per process: a fresh interpreter that loads the serialized library
  from disk and answers the query, the whole process;
- `omvik query --graphs -j <every CPU>`, and `omvik query` (every match),
  the whole process;
with the ratios of `omvik --graphs` to each RDKit figure."""
import collections, json, os, re, statistics, subprocess, sys, tempfile, time

from rdkit import Chem
from rdkit.Chem import rdSubstructLibrary

COPIES = 10
PERIODIC_TABLE = Chem.GetPeriodicTable()
ATOMIC_NUMBERS = {PERIODIC_TABLE.GetElementSymbol(z): z for z in range(1, 119)}


def read_graphs(path):
    """Every graph of a database or query file as (labels, edges)."""
    tokens = open(path).read().split()
    graphs, at = [], 0
    while at < len(tokens):
        nodes = int(tokens[at + 1])
        labels = tokens[at + 2:at + 2 + nodes]
        at += 2 + nodes
        edge_count = max(int(tokens[at]), 0)
        numbers = [int(t) for t in tokens[at + 1:at + 1 + 2 * edge_count]]
        at += 1 + 2 * edge_count
        graphs.append((labels, list(zip(numbers[0::2], numbers[1::2]))))
    return graphs


def database_molecule(labels, edges):
    molecule = Chem.RWMol()
    for symbol in labels:
        atom = Chem.Atom(ATOMIC_NUMBERS[symbol])
        atom.SetNoImplicit(True)  # the data holds heavy atoms only
        molecule.AddAtom(atom)
    for a, b in edges:
        molecule.AddBond(a, b, Chem.BondType.SINGLE)
    # Not sanitized: without bond orders, valences and aromaticity would be
    # guesses, and neither the search by element nor the pattern fingerprint
    # (which finds the rings it needs) asks for them.
    return molecule.GetMol()


def query_molecule(labels, edges):
    molecule = Chem.RWMol()
    for symbol in labels:
        # A label that is no element (the absent-label queries) matches no atom.
        z = ATOMIC_NUMBERS.get(symbol)
        molecule.AddAtom(Chem.AtomFromSmarts(f"[#{z}]" if z else "[!*]"))
    for a, b in edges:
        molecule.AddBond(a, b, Chem.BondType.UNSPECIFIED)
        molecule.ReplaceBond(molecule.GetNumBonds() - 1, Chem.BondFromSmarts("~"))
    return molecule.GetMol()


def matching_graphs(library, query):
    return set(library.GetMatches(query, numThreads=-1, maxResults=len(library)))


def answer_in_fresh_process(library_path, query_path):
    """What the per-process run does: load the library, answer one query file."""
    library = rdSubstructLibrary.SubstructLibrary(open(library_path, "rb").read())
    (query,) = read_graphs(query_path)
    print("\n".join(str(g) for g in sorted(matching_graphs(library, query_molecule(*query)))))


def fresh_process(statement, *arguments):
    """A command that imports this file in a new interpreter (writing no bytecode beside it), then runs statement."""
    here = os.path.dirname(os.path.abspath(__file__))
    return [sys.executable, "-B", "-c", f"import sys; sys.path.insert(0, {here!r}); import rdkit_peer; {statement}", *arguments]


def wall(command):
    start = time.perf_counter()
    status = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    elapsed = time.perf_counter() - start
    if status not in (0, 1):  # omvik says 1 when nothing matched
        sys.exit(f"{' '.join(command)}: exit status {status}")
    return elapsed


def resident_wall(library, query):
    start = time.perf_counter()
    matching_graphs(library, query)
    return time.perf_counter() - start


def size_of(query_name):
    match = re.match(r"q(\d+)_", query_name)
    return f"{match.group(1)} edges" if match else {"qnode": "single node", "qabsent": "absent label"}[query_name.split("_")[0]]


def graphs_of_omvik(command):
    out = subprocess.run(command, stdout=subprocess.PIPE, text=True).stdout
    return {int(line.split("\t")[1]) for line in out.splitlines()}


def index_paths(omvik, db):
    info = subprocess.run([omvik, "info", "--format", "jsonl", db], stdout=subprocess.PIPE, text=True, check=True).stdout
    return json.loads(info)["index_paths"]


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    shared = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "data"))
    omvik = os.path.join(build, "omvik")
    cpus = len(os.sched_getaffinity(0))
    scratch = tempfile.TemporaryDirectory()

    sample = os.path.join(shared, "molecules_small_db.txt")
    single = os.path.join(scratch.name, "molecules_small_db.txt")
    db = os.path.join(scratch.name, f"molecules_x{COPIES}_db.txt")
    text = open(sample).read()
    open(single, "w").write(text)
    open(db, "w").write(text * COPIES)
    for path in (single, db):
        subprocess.run([omvik, "build", "-q", path], check=True)
    paths_single, paths_db = index_paths(omvik, single), index_paths(omvik, db)
    print(f"rounds per figure: {rounds}; omvik -j {cpus}; RDKit {Chem.rdBase.rdkitVersion}, GetMatches on every core")
    print(f"database: molecules_small_db.txt x{COPIES}, {len(read_graphs(db))} graphs; "
          f"index paths {paths_db} (x1: {paths_single}): repeats add no label paths, only graph entries")

    start = time.perf_counter()
    library = rdSubstructLibrary.SubstructLibrary(rdSubstructLibrary.CachedMolHolder(), rdSubstructLibrary.PatternHolder())
    for graph in read_graphs(db):
        library.AddMol(database_molecule(*graph))
    built = time.perf_counter() - start
    library_path = os.path.join(scratch.name, "library.bin")
    open(library_path, "wb").write(library.Serialize())
    start = time.perf_counter()
    rdSubstructLibrary.SubstructLibrary(open(library_path, "rb").read())
    loaded = time.perf_counter() - start
    print(f"RDKit library: built in {built:.2f} s, serialized {os.path.getsize(library_path) / 1e6:.1f} MB, loaded in {loaded:.3f} s")
    startup = statistics.median(wall(fresh_process("pass")) for _ in range(rounds))
    print(f"a fresh interpreter importing RDKit and doing nothing: {startup:.3f} s (median)")

    queries_dir = os.path.join(shared, "queries", "molecules_small")
    fingerprints = library.GetFpHolder()
    by_size = collections.defaultdict(list)
    differences = []
    for name in sorted(f for f in os.listdir(queries_dir) if f.endswith(".txt")):
        query_path = os.path.join(queries_dir, name)
        (graph,) = read_graphs(query_path)
        query = query_molecule(*graph)
        graphs_command = [omvik, "query", "-q", "--graphs", "-j", str(cpus), db, query_path]
        full_command = [omvik, "query", "-q", "-j", str(cpus), db, query_path]
        per_process = fresh_process("rdkit_peer.answer_in_fresh_process(*sys.argv[1:])", library_path, query_path)

        resident = matching_graphs(library, query)
        in_process = {int(g) for g in subprocess.run(per_process, stdout=subprocess.PIPE, text=True, check=True).stdout.split()}
        by_omvik = graphs_of_omvik(graphs_command)
        if not resident == in_process == by_omvik:
            differences.append(f"{name}: RDKit {len(resident)} graphs (per process {len(in_process)}), omvik {len(by_omvik)}; "
                               f"only RDKit {sorted(resident - by_omvik)[:5]}, only omvik {sorted(by_omvik - resident)[:5]}")
        query_print = fingerprints.MakeFingerprint(query)
        screened = sum(fingerprints.PassesFilter(i, query_print) for i in range(len(library)))
        stats = os.path.join(scratch.name, "stats.jsonl")
        subprocess.run(graphs_command + ["--stats", stats], stdout=subprocess.DEVNULL)
        candidates = json.loads(open(stats).readline())["candidates"]

        wall(per_process), wall(graphs_command), wall(full_command)  # warm-up
        times = collections.defaultdict(list)
        for _ in range(rounds):
            times["resident"].append(resident_wall(library, query))
            times["process"].append(wall(per_process))
            times["graphs"].append(wall(graphs_command))
            times["full"].append(wall(full_command))
        by_size[size_of(name)].append({"matching": len(by_omvik), "screened": screened, "candidates": candidates,
                                       **{k: statistics.median(v) for k, v in times.items()}})

    print("\nsize\tqueries\tmatching_graphs\trdkit_screened\tomvik_candidates\trdkit_resident_s\trdkit_process_s\t"
          "omvik_graphs_s\tomvik_full_s\tomvik/rdkit_resident\tomvik/rdkit_process")
    order = ["4 edges", "8 edges", "12 edges", "16 edges", "single node", "absent label"]
    for size in sorted(by_size, key=order.index):
        rows = by_size[size]
        m = {k: statistics.median(r[k] for r in rows) for k in rows[0]}
        print(f"{size}\t{len(rows)}\t{m['matching']:g}\t{m['screened']:g}\t{m['candidates']:g}\t{m['resident']:.4f}\t"
              f"{m['process']:.4f}\t{m['graphs']:.4f}\t{m['full']:.4f}\t{m['graphs'] / m['resident']:.2f}\t{m['graphs'] / m['process']:.3f}")
    total = sum(len(rows) for rows in by_size.values())
    if differences:
        print(f"\nRDKit and omvik differ on {len(differences)} of {total} queries:")
        print("\n".join(differences))
    else:
        print(f"\nRDKit (resident and per process) and omvik --graphs give the same graphs on all {total} queries")


if __name__ == "__main__":
    main()
