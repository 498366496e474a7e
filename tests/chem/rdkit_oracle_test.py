#!/usr/bin/python3
"""omvik's matches of SMILES queries against RDKit's own matcher.

usage: rdkit_oracle_test.py OMVIK

On rdkit-data's SD and SMILES files, for every query of the table, the
number of mappings omvik finds in each molecule (`--count`) equals
len(GetSubstructMatches(MolFromSmiles(q), uniquify=False)), and the
molecules it names (`--graphs`) are those HasSubstructMatch names. Exits 77
(skipped) where RDKit's Python module or rdkit-data is missing."""
import os, subprocess, sys, tempfile

try:
    from rdkit import Chem, RDLogger
except ImportError:
    sys.exit(77)
RDLogger.DisableLog("rdApp.*")

DATA = "/usr/share/RDKit/Contrib/Fastcluster/testdata"
FILES = [os.path.join(DATA, "cdk2.sdf"), os.path.join(DATA, "converted.smi")]
if not all(os.path.exists(f) for f in FILES):
    sys.exit(77)

# Neutral queries without brackets: chains, rings, carbonyls, amides,
# nitriles, aromatic rings written both ways, ring fusions, halogens.
QUERIES = [
    "CC", "CO", "C=O", "CN", "C#N", "CC(=O)C", "C(=O)O", "C(=O)N", "NC(=O)N", "OC(=O)C",
    "CCC", "CC(C)C", "COC", "CNC", "C=C", "C=CC=O", "CS", "S", "Cl", "F",
    "c1ccccc1", "C1=CC=CC=C1", "c1ccncc1", "c1ccccc1O", "c1ccccc1N", "c1ccccc1Cl",
    "C1CCCCC1", "C1CCNCC1", "C1CCOC1", "C1CC1", "c1ccc2ccccc2c1", "c1ccc2ncccc2c1",
    "c1ncncn1", "c1ccsc1", "NCCO", "O=CNc1ccccc1",
]


def molecules(path):
    if path.endswith(".sdf"):
        return list(Chem.SDMolSupplier(path))
    # Its first line is a title line, which omvik skips too.
    return [Chem.MolFromSmiles(line.split()[0]) for line in open(path).readlines()[1:] if line.split()]


def omvik_lines(omvik, path, mode, queries=QUERIES):
    args = [omvik, "query", "--build", "-q", path] + [a for q in queries for a in ("--smiles", q)] + [mode]
    run = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if run.returncode not in (0, 1):
        sys.exit(f"{' '.join(args)}: status {run.returncode}: {run.stderr}")
    return [line.split("\t") for line in run.stdout.splitlines()]


def disagreements(omvik, sources, queries, rdkit_queries):
    """Runs omvik's `queries` (SMILES) on each of `sources` and compares each
    molecule's counts and hits with RDKit's for the matching one of
    `rdkit_queries` (query molecules); prints each disagreement and returns
    their number."""
    failures = 0
    with tempfile.TemporaryDirectory() as scratch:
        for source in sources:
            path = os.path.join(scratch, os.path.basename(source))
            with open(source, "rb") as f, open(path, "wb") as out:
                out.write(f.read())
            mols = molecules(path)
            if any(m is None for m in mols):
                sys.exit(f"{source}: RDKit rejects a molecule: graph numbers would not line up")
            counts = {(int(q), int(g)): int(c) for q, g, c in omvik_lines(omvik, path, "--count", queries)}
            graphs = {(int(q), int(g)) for q, g in omvik_lines(omvik, path, "--graphs", queries)}
            for qi, (smiles, query) in enumerate(zip(queries, rdkit_queries)):
                for gi, mol in enumerate(mols):
                    want = len(mol.GetSubstructMatches(query, uniquify=False, maxMatches=10**7))
                    has = mol.HasSubstructMatch(query)
                    got = counts.get((qi, gi), 0)
                    if got != want or ((qi, gi) in graphs) != has:
                        failures += 1
                        print(f"{os.path.basename(source)} query {smiles} graph {gi}: omvik {got} "
                              f"({(qi, gi) in graphs}), RDKit {want} ({has})")
    return failures


def main():
    failures = disagreements(sys.argv[1], FILES, QUERIES, [Chem.MolFromSmiles(q) for q in QUERIES])
    print(f"{len(QUERIES)} queries on {len(FILES)} files: {failures} disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
