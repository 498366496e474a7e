#!/usr/bin/python3
"""`omvik query --graphs` with bond labels against RDKit's SubstructLibrary.

usage: rdkit_bonds_peer.py BUILD_DIR [ROUNDS] [SMILES_FILE]

On a SMILES file (default: RDKit's NCI first_5K.smi, converted by omvik with
bond types), for queries cut from its own molecules at 4, 8, 12 and 16 bonds
(connected, neutral atoms, by a fixed seed, written as SMILES), the molecules each side
names must be the same. RDKit: a CachedTrustedSmilesMolHolder with a
PatternHolder (pattern fingerprints), GetMatches on every core with no
limit, resident in this process. omvik: the whole `omvik query --graphs`
process on every CPU. Medians per size over ROUNDS interleaved runs of each
query, then over the queries of the size."""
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

holder = rdSubstructLibrary.CachedTrustedSmilesMolHolder()
patterns = rdSubstructLibrary.PatternHolder()
for mol in mols:
    holder.AddSmiles(Chem.MolToSmiles(mol))
    patterns.AddFingerprint(patterns.MakeFingerprint(mol))
library = rdSubstructLibrary.SubstructLibrary(holder, patterns)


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
            # Neutral atoms only: a charge in a query is matched by RDKit
            # and not yet by omvik's element labels.
            if query is not None and all(a.GetFormalCharge() == 0 and a.GetNumRadicalElectrons() == 0
                                         for a in query.GetAtoms()):
                return smiles


def omvik_graphs(smiles):
    out = subprocess.run([omvik, "query", db, "--smiles", smiles, "--graphs"], stdout=subprocess.PIPE, text=True).stdout
    return {int(line.split("\t")[1]) for line in out.splitlines()}


rng = random.Random(7)
print("bonds\tqueries\trdkit_resident_ms\tomvik_process_ms\tomvik/rdkit\tsame_answers")
for bonds in (4, 8, 12, 16):
    queries = [fragment(rng, bonds) for _ in range(10)]
    rd_times, om_times, same = [], [], True
    for smiles in queries:
        query = Chem.MolFromSmiles(smiles)
        rd = set(library.GetMatches(query, numThreads=-1, maxResults=len(mols)))
        om = omvik_graphs(smiles)
        if rd != om:
            same = False
            print(f"{smiles}: RDKit {len(rd)}, omvik {len(om)}, omvik only {len(om - rd)}, RDKit only {len(rd - om)}")
        r, o = [], []
        for _ in range(rounds):
            start = time.perf_counter()
            library.GetMatches(query, numThreads=-1, maxResults=len(mols))
            r.append(time.perf_counter() - start)
            start = time.perf_counter()
            omvik_graphs(smiles)
            o.append(time.perf_counter() - start)
        rd_times.append(statistics.median(r))
        om_times.append(statistics.median(o))
    rd_ms, om_ms = 1000 * statistics.median(rd_times), 1000 * statistics.median(om_times)
    print(f"{bonds}\t{len(queries)}\t{rd_ms:.2f}\t{om_ms:.2f}\t{om_ms / rd_ms:.2f}\t{same}")
