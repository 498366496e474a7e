#!/usr/bin/python3
"""Charged atoms as RDKit matches them: omvik's SMILES queries against
RDKit's matcher on molecule files that hold charges.

usage: rdkit_charge_oracle_test.py OMVIK

A query atom written without a charge matches its element at any charge;
one written with a charge only that charge. For the neutral queries RDKit's
reference is MolFromSmiles(q), as in rdkit_oracle_test.py; for the charged
ones a SMARTS form of q that asks what omvik asks of each atom (its element,
aromatic or not, and its charge) and of each bond (its type): MolFromSmiles
would give a bracket atom such as the nitro group's [N+] a radical, and a
SMARTS atom without brackets is aliphatic. Hydrogen counts written in a
query ([NH+]) are no demand in omvik, and are left out of the SMARTS form.
Exits 77 (skipped) where RDKit's Python module or rdkit-data is missing."""
import os, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rdkit_oracle_test import QUERIES, disagreements  # noqa: E402 (exits 77 without RDKit)
from rdkit import Chem  # noqa: E402

SHARE = "/usr/share/RDKit"
# Files with charged atoms: nitro groups, carboxylates, protonated amines,
# quaternary ammonium, azides and diazo groups, oxonium, N-oxides.
FILES = [os.path.join(SHARE, f) for f in (
    "Contrib/Fastcluster/testdata/cdk2.sdf", "Contrib/Fastcluster/testdata/converted.smi",
    "Contrib/PBF/testData/egfr.sdf", "Projects/DbCLI/testData/bzr.sdf",
    "Data/NCI/first_200.props.sdf", "Projects/DbCLI/testData/pubchem.200.sdf")]
if not all(os.path.exists(f) for f in FILES):
    sys.exit(77)

CHARGED = [
    ("[N+](=O)[O-]", "[#7+](=[#8])-[#8-]"),
    ("c1ccccc1[N+](=O)[O-]", "[#6]1:[#6]:[#6]:[#6]:[#6]:[#6]:1-[#7+](=[#8])-[#8-]"),
    ("C(=O)[O-]", "[#6](=[#8])-[#8-]"),
    ("CC(=O)[O-]", "[#6]-[#6](=[#8])-[#8-]"),
    ("C[N+](C)(C)C", "[#6]-[#7+](-[#6])(-[#6])-[#6]"),
    ("C1CNCC[NH+]1", "[#6]1-[#6]-[#7]-[#6]-[#6]-[#7+]-1"),
    ("c1ccc[n+](c1)[O-]", "[#6]1:[#6]:[#6]:[#6]:[#7+](:[#6]:1)-[#8-]"),
    ("C=[N+]", "[#6]=[#7+]"),
    ("[N+]=[N-]", "[#7+]=[#7-]"),
    ("[N+]", "[#7+]"),
    ("[O-]", "[#8-]"),
    ("[O+]", "[#8+]"),
]

# The carboxylic acid meets carboxylates too: on egfr.sdf RDKit finds it in
# 17 molecules, where labels that carry the charge, matched as one label,
# found 7.
ACID = ("C(=O)O", os.path.join(SHARE, "Contrib/PBF/testData/egfr.sdf"), 17)


def acid_hits(omvik):
    smiles, source, rdkit_hits = ACID
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, os.path.basename(source))
        with open(source, "rb") as f, open(path, "wb") as out:
            out.write(f.read())
        run = subprocess.run([omvik, "query", "--build", "-q", path, "--smiles", smiles, "--graphs"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    hits = len(run.stdout.splitlines())
    if hits != rdkit_hits:
        print(f"{os.path.basename(source)} query {smiles}: omvik finds it in {hits} molecules, RDKit in {rdkit_hits}")
        return 1
    return 0


def main():
    omvik = sys.argv[1]
    failures = disagreements(omvik, FILES, [q for q, _ in CHARGED], [Chem.MolFromSmarts(s) for _, s in CHARGED])
    failures += disagreements(omvik, FILES, QUERIES, [Chem.MolFromSmiles(q) for q in QUERIES])
    failures += acid_hits(omvik)
    print(f"{len(CHARGED)} charged and {len(QUERIES)} neutral queries on {len(FILES)} files: {failures} disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
