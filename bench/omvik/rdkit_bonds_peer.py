#!/usr/bin/python3
"""`omvik query --graphs` with bond labels against RDKit's SubstructLibrary.

usage: rdkit_bonds_peer.py BUILD_DIR [ROUNDS] [SMILES_FILE]

On a SMILES file (default: RDKit's NCI first_5K.smi, converted by omvik with
bond types), for queries cut from its own molecules at 4, 8, 12 and 16 bonds
(connected, neutral atoms, by a fixed seed, written as SMILES), the molecules each side
names must be the same. RDKit: a CachedTrustedSmilesMolHolder with a
PatternHolder (pattern fingerprints), GetMatches on every core with no
limit, resident in this process, and per process (a new Python that loads
the library serialized beforehand, reads the query and answers it). omvik:
the whole `omvik query --graphs` process on every CPU, given the SMILES
(which starts `omvik-chem` to convert it) and given the query converted
beforehand to omvik's text (a text query names each atom's label exactly,
so that one runs on a copy of the file converted with `--atom-label
element`, where an uncharged atom meets its element at any charge as in
RDKit); and resident through the Python module
(`Database(...).graphs(q)`, the query made once by `Graph.from_smiles`).
Medians per size over ROUNDS interleaved runs of each query, then over the
queries of the size. Also the bytes of the index's files beside the index."""
import os, random, statistics, subprocess, sys, tempfile, time

from rdkit import Chem, RDLogger
from rdkit.Chem import rdSubstructLibrary

RDLogger.DisableLog("rdApp.*")
build = os.path.abspath(sys.argv[1])
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
source = sys.argv[3] if len(sys.argv) > 3 else "/usr/share/RDKit/Data/NCI/first_5K.smi"
omvik = os.path.join(build, "omvik")
scratch = tempfile.mkdtemp()
db = os.path.join(scratch, "mols.smi")
lines = [l for l in open(source) if l.split() and not l.startswith("#")]
# Only molecules RDKit reads, so that both sides number the same ones.
mols, kept = [], []
for line in lines:
    mol = Chem.MolFromSmiles(line.split()[0])
    if mol is not None and mol.GetNumAtoms() > 0:
        mols.append(mol)
        kept.append(f"{line.split()[0]} m{len(kept)}\n")
with open(db, "w") as f:
    f.writelines(kept)
subprocess.run([omvik, "build", "-q", db], check=True)
by_element = os.path.join(scratch, "mols_by_element.smi")
with open(by_element, "w") as f:
    f.writelines(kept)
subprocess.run([omvik, "build", "-q", "--atom-label", "element", by_element], check=True)
sys.path.insert(0, os.path.join(build, "python"))
import omvik as omvik_module  # noqa: E402

resident = omvik_module.Database(db, build=False)

holder = rdSubstructLibrary.CachedTrustedSmilesMolHolder()
patterns = rdSubstructLibrary.PatternHolder()
for mol in mols:
    holder.AddSmiles(Chem.MolToSmiles(mol))
    patterns.AddFingerprint(patterns.MakeFingerprint(mol))
library = rdSubstructLibrary.SubstructLibrary(holder, patterns)
serialized = os.path.join(scratch, "library.bin")
with open(serialized, "wb") as f:
    f.write(library.Serialize())
RDKIT_PROCESS = """import sys
from rdkit import Chem, RDLogger
from rdkit.Chem import rdSubstructLibrary
RDLogger.DisableLog("rdApp.*")
library = rdSubstructLibrary.SubstructLibrary(open(sys.argv[1], "rb").read())
for i in library.GetMatches(Chem.MolFromSmiles(sys.argv[2]), numThreads=-1, maxResults=library.__len__()):
    print(i)
"""


def fragment(rng, bonds):
    """A connected piece of a random molecule with `bonds` bonds, as SMILES, of neutral atoms."""
    while True:
        mol = rng.choice(mols)
        if mol.GetNumBonds() < bonds:
            continue
        picked = [rng.randrange(mol.GetNumBonds())]
        while len(picked) < bonds:
            touching = {b.GetIdx() for i in picked for a in (mol.GetBondWithIdx(i).GetBeginAtom(), mol.GetBondWithIdx(i).GetEndAtom())
                        for b in a.GetBonds()} - set(picked)
            if not touching:
                break
            picked.append(rng.choice(sorted(touching)))
        if len(picked) == bonds:
            smiles = Chem.MolFragmentToSmiles(mol, atomsToUse=sorted({a for i in picked for a in (
                mol.GetBondWithIdx(i).GetBeginAtomIdx(), mol.GetBondWithIdx(i).GetEndAtomIdx())}), bondsToUse=picked,
                kekuleSmiles=False, canonical=True)
            query = Chem.MolFromSmiles(smiles)
            # Neutral atoms only, which the copy labelled by element alone
            # matches as the database labelled with charges does.
            if query is not None and all(a.GetFormalCharge() == 0 and a.GetNumRadicalElectrons() == 0
                                         for a in query.GetAtoms()):
                return smiles


def omvik_graphs(query):
    """The graphs of `query`, a SMILES or ("file", path) of a converted query."""
    given = [db, "--smiles", query] if isinstance(query, str) else ["--atom-label", "element", by_element, query[1]]
    out = subprocess.run([omvik, "query"] + given + ["--graphs"], stdout=subprocess.PIPE, text=True).stdout
    return {int(line.split("\t")[1]) for line in out.splitlines()}


def rdkit_process_graphs(smiles):
    out = subprocess.run([sys.executable, "-c", RDKIT_PROCESS, serialized, smiles], stdout=subprocess.PIPE, text=True).stdout
    return {int(line) for line in out.split()}


def converted(smiles, number):
    path = os.path.join(scratch, f"q{number}.txt")
    with open(path, "w") as f:
        f.write(omvik_module.Graph.from_smiles(smiles).text())
    return ("file", path)


def timed(answer):
    start = time.perf_counter()
    answer()
    return time.perf_counter() - start


rng = random.Random(7)
WAYS = ["rdkit_resident", "rdkit_process", "omvik_resident", "omvik_process_query_file", "omvik_process_smiles"]
print("bonds\tqueries\t" + "\t".join(w + "_ms" for w in WAYS) + "\tomvik_resident/rdkit_resident"
      "\tomvik_file/rdkit_resident\tsame_answers")
for bonds in (4, 8, 12, 16):
    queries = [fragment(rng, bonds) for _ in range(10)]
    times, same = {w: [] for w in WAYS}, True
    for number, smiles in enumerate(queries):
        query = Chem.MolFromSmiles(smiles)
        graph = omvik_module.Graph.from_smiles(smiles)
        query_file = converted(smiles, number)
        answers = {
            "rdkit_resident": lambda: set(library.GetMatches(query, numThreads=-1, maxResults=len(mols))),
            "rdkit_process": lambda: rdkit_process_graphs(smiles),
            "omvik_resident": lambda: set(int(g) for g in resident.graphs(graph)),
            "omvik_process_query_file": lambda: omvik_graphs(query_file),
            "omvik_process_smiles": lambda: omvik_graphs(smiles),
        }
        got = {w: answer() for w, answer in answers.items()}
        rd = got["rdkit_resident"]
        for w, om in got.items():
            if om != rd:
                same = False
                print(f"{smiles} {w}: RDKit {len(rd)}, {len(om)}, only here {len(om - rd)}, RDKit only {len(rd - om)}")
        runs = {w: [] for w in WAYS}
        for _ in range(rounds):
            for w in WAYS:
                runs[w].append(timed(answers[w]))
        for w in WAYS:
            times[w].append(statistics.median(runs[w]))
    ms = {w: 1000 * statistics.median(times[w]) for w in WAYS}
    print(f"{bonds}\t{len(queries)}\t" + "\t".join(f"{ms[w]:.2f}" for w in WAYS) +
          f"\t{ms['omvik_resident'] / ms['rdkit_resident']:.2f}\t{ms['omvik_process_query_file'] / ms['rdkit_resident']:.2f}"
          f"\t{same}")
text = db + ".omvik.txt"
sizes = {name: os.path.getsize(text + name) for name in (".index", ".index.omvik", ".index.triples") if os.path.exists(text + name)}
print("bytes\t" + "\t".join(f"{name} {size}" for name, size in sizes.items()))
if ".index.triples" in sizes:
    print(f"triples/(index+sidecar)\t{sizes['.index.triples'] / (sizes['.index'] + sizes.get('.index.omvik', 0)):.3f}")
