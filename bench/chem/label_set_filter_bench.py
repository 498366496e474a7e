#!/usr/bin/env python3
"""The filter of query nodes that accept a set of labels, against a
projection of the labels to their elements.

usage: label_set_filter_bench.py BUILD_DIR [ROUNDS]

On NCI's first 5,000 molecules (rdkit-data), the neutral and charged SMILES
queries of the RDKit oracle tests, answered with --graphs. Label sets: the
database labelled element+charge, each uncharged query atom a set of its
element's labels, the filter walking every label of a set. Projection: the
same database labelled by element alone, whose candidates are those an
index of projected labels would pass (a charged query atom then filters as
its element, and the search would check the charge). Prints, per way, the
candidates, the hits (the projection's are those of element labels: its
search would keep the label sets' after checking charges) and omvik's own
filter and verify seconds (--stats), summed over the queries, the best of
ROUNDS runs (default 7)."""
import json, os, shutil, subprocess, sys, tempfile

build = os.path.abspath(sys.argv[1])
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 7
omvik = os.path.join(build, "omvik")
source = "/usr/share/RDKit/Data/NCI/first_5K.smi"
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "chem"))
from rdkit_oracle_test import QUERIES  # noqa: E402
from rdkit_charge_oracle_test import CHARGED  # noqa: E402

queries = QUERIES + [q for q, _ in CHARGED]
scratch = tempfile.mkdtemp()


def best_run(db, labels):
    """Per query figures of the fastest of `rounds` runs."""
    best = None
    for _ in range(rounds):
        stats = os.path.join(scratch, "stats.json")
        subprocess.run([omvik, "query", "-q", "--build", "--atom-label", labels, db, "--graphs", "--stats", stats,
                        "-o", os.path.join(scratch, "out.tsv")] + [a for q in queries for a in ("--smiles", q)],
                       check=False)
        lines = [json.loads(line) for line in open(stats)]
        seconds = sum(line["filter_seconds"] + line["verify_seconds"] for line in lines)
        if best is None or seconds < best[0]:
            best = (seconds, lines)
    return best[1]


def summed(lines, key):
    return sum(line[key] for line in lines)


try:
    ways = {}
    for way, labels in (("label sets", "element+charge"), ("projection", "element")):
        db = os.path.join(scratch, labels.replace("+", "_") + ".smi")
        shutil.copyfile(source, db)
        ways[way] = best_run(db, labels)
    neutral = len(QUERIES)
    for way, lines in ways.items():
        for part, chosen in (("neutral", lines[:neutral]), ("charged", lines[neutral:])):
            print(f"{way:10} {part}: {summed(chosen, 'candidates'):6} candidates, {summed(chosen, 'graphs'):6} hits, "
                  f"filter {summed(chosen, 'filter_seconds'):.4f} s, verify {summed(chosen, 'verify_seconds'):.4f} s")
finally:
    shutil.rmtree(scratch)
