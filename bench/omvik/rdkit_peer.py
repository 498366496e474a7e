#!/usr/bin/python3
"""Times `omvik query` against RDKit's SubstructLibrary, the search chemists
compare with, on the sample molecules and copies of them.

usage: rdkit_peer.py BUILD_DIR [ROUNDS] [--copies 1,10] [--edges 8,12,16] [--resident-only]

ROUNDS defaults to 5; --copies (default 10) the databases, each
molecules_small_db.txt of the sample data (../shared/data beside the
project) repeated that many times, written to a temporary folder and indexed
with `omvik build -q`; --edges keeps the queries of those sizes (default:
every query file); --resident-only leaves out RDKit per process, whose
fresh interpreters take most of the run.

Needs RDKit for the interpreter that runs it (Debian's python3-rdkit lives
in /usr/bin/python3).

RDKit's side: each graph becomes a molecule of unsanitized atoms by element
symbol and single bonds, held by a CachedMolHolder with a PatternHolder
(pattern fingerprints screen before the search); each query becomes a query
molecule of atoms by element joined by any-bond queries (`~`), so that both
sides answer the same question: label-preserving subgraph monomorphism,
bonds ignored. For every query file, the set of matching graphs of RDKit and
of `omvik query --graphs` must be equal; any difference is printed.

Per database and query size, medians over the queries of each query's
median over ROUNDS interleaved runs, all wall time:
- RDKit resident: GetMatches alone (every core) in this long-running process;
- RDKit per process: a fresh interpreter that loads the serialized library
  from disk and answers the query, the whole process;
- `omvik query --graphs -j <every CPU>`, and `omvik query` (every match),
  the whole process;
with the ratios of `omvik --graphs` to each RDKit figure."""
import argparse, collections, json, os, re, statistics, subprocess, sys, tempfile, time

from rdkit import Chem
from rdkit.Chem import rdSubstructLibrary

from molecule_copies import QUERIES as QUERIES_DIR, write_molecule_copies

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


def compare(omvik, db, rounds, edges, per_process_too, scratch):
    """Prints the table of one database, `db` (indexed), against RDKit."""
    cpus = len(os.sched_getaffinity(0))
    start = time.perf_counter()
    library = rdSubstructLibrary.SubstructLibrary(rdSubstructLibrary.CachedMolHolder(), rdSubstructLibrary.PatternHolder())
    for graph in read_graphs(db):
        library.AddMol(database_molecule(*graph))
    built = time.perf_counter() - start
    library_path = os.path.join(scratch, "library.bin")
    open(library_path, "wb").write(library.Serialize())
    start = time.perf_counter()
    rdSubstructLibrary.SubstructLibrary(open(library_path, "rb").read())
    loaded = time.perf_counter() - start
    print(f"\ndatabase: {os.path.basename(db)}, {len(library)} graphs; index paths {index_paths(omvik, db)}")
    print(f"RDKit library: built in {built:.2f} s, serialized {os.path.getsize(library_path) / 1e6:.1f} MB, loaded in {loaded:.3f} s")

    fingerprints = library.GetFpHolder()
    by_size = collections.defaultdict(list)
    differences = []
    names = sorted(f for f in os.listdir(QUERIES_DIR) if f.endswith(".txt"))
    if edges:
        names = [n for n in names if re.match(r"q(\d+)_", n) and int(re.match(r"q(\d+)_", n).group(1)) in edges]
    for name in names:
        query_path = os.path.join(QUERIES_DIR, name)
        (graph,) = read_graphs(query_path)
        query = query_molecule(*graph)
        graphs_command = [omvik, "query", "-q", "--graphs", "-j", str(cpus), db, query_path]
        full_command = [omvik, "query", "-q", "-j", str(cpus), db, query_path]
        per_process = fresh_process("rdkit_peer.answer_in_fresh_process(*sys.argv[1:])", library_path, query_path)

        resident = matching_graphs(library, query)
        by_omvik = graphs_of_omvik(graphs_command)
        in_process = resident
        if per_process_too:
            in_process = {int(g) for g in subprocess.run(per_process, stdout=subprocess.PIPE, text=True, check=True).stdout.split()}
        if not resident == in_process == by_omvik:
            differences.append(f"{name}: RDKit {len(resident)} graphs (per process {len(in_process)}), omvik {len(by_omvik)}; "
                               f"only RDKit {sorted(resident - by_omvik)[:5]}, only omvik {sorted(by_omvik - resident)[:5]}")
        query_print = fingerprints.MakeFingerprint(query)
        screened = sum(fingerprints.PassesFilter(i, query_print) for i in range(len(library)))
        stats = os.path.join(scratch, "stats.jsonl")
        subprocess.run(graphs_command + ["--stats", stats], stdout=subprocess.DEVNULL)
        candidates = json.loads(open(stats).readline())["candidates"]

        wall(graphs_command), wall(full_command)  # warm-up
        if per_process_too:
            wall(per_process)
        times = collections.defaultdict(list)
        for _ in range(rounds):
            times["resident"].append(resident_wall(library, query))
            if per_process_too:
                times["process"].append(wall(per_process))
            times["graphs"].append(wall(graphs_command))
            times["full"].append(wall(full_command))
        by_size[size_of(name)].append({"matching": len(by_omvik), "screened": screened, "candidates": candidates,
                                       **{k: statistics.median(v) for k, v in times.items()}})

    print("size\tqueries\tmatching_graphs\trdkit_screened\tomvik_candidates\trdkit_resident_s\trdkit_process_s\t"
          "omvik_graphs_s\tomvik_full_s\tomvik/rdkit_resident\tomvik/rdkit_process")
    order = ["4 edges", "8 edges", "12 edges", "16 edges", "single node", "absent label"]
    for size in sorted(by_size, key=order.index):
        rows = by_size[size]
        m = {k: statistics.median(r[k] for r in rows) for k in rows[0]}
        process = f"{m['process']:.4f}" if per_process_too else "-"
        versus_process = f"{m['graphs'] / m['process']:.3f}" if per_process_too else "-"
        print(f"{size}\t{len(rows)}\t{m['matching']:g}\t{m['screened']:g}\t{m['candidates']:g}\t{m['resident']:.4f}\t"
              f"{process}\t{m['graphs']:.4f}\t{m['full']:.4f}\t{m['graphs'] / m['resident']:.2f}\t{versus_process}")
    total = sum(len(rows) for rows in by_size.values())
    if differences:
        print(f"RDKit and omvik differ on {len(differences)} of {total} queries:")
        print("\n".join(differences))
    else:
        print(f"RDKit and omvik --graphs give the same graphs on all {total} queries")


def main():
    parser = argparse.ArgumentParser(description="omvik query against RDKit's SubstructLibrary")
    parser.add_argument("build")
    parser.add_argument("rounds", nargs="?", type=int, default=5)
    parser.add_argument("--copies", default="10", help="comma-separated copy counts, one database each")
    parser.add_argument("--edges", default="", help="comma-separated query sizes in edges (default: every query)")
    parser.add_argument("--resident-only", action="store_true", help="leave out RDKit per process")
    arguments = parser.parse_args()
    omvik = os.path.join(os.path.abspath(arguments.build), "omvik")
    edges = {int(e) for e in arguments.edges.split(",") if e}
    scratch = tempfile.TemporaryDirectory()
    print(f"rounds per figure: {arguments.rounds}; omvik -j {len(os.sched_getaffinity(0))}; "
          f"RDKit {Chem.rdBase.rdkitVersion}, GetMatches on every core")
    if not arguments.resident_only:
        startup = statistics.median(wall(fresh_process("pass")) for _ in range(arguments.rounds))
        print(f"a fresh interpreter importing RDKit and doing nothing: {startup:.3f} s (median)")
    for copies in (int(c) for c in arguments.copies.split(",")):
        db = os.path.join(scratch.name, f"molecules_x{copies}_db.txt")
        write_molecule_copies(db, copies)
        subprocess.run([omvik, "build", "-q", db], check=True)
        compare(omvik, db, arguments.rounds, edges, not arguments.resident_only, scratch.name)


if __name__ == "__main__":
    main()
