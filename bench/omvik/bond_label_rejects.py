#!/usr/bin/env python3
"""How many candidates bond labels reject, and what verifying them costs.

usage: bond_label_rejects.py BUILD_DIR [SMILES_FILE]

On a SMILES file (default: RDKit's NCI first_5K.smi) converted with bond
types, for each query of a table of everyday SMILES: the candidates the
node-label path filter passes, the graphs with a match when edge labels are
ignored and when they are matched, and the verification seconds of both
(--stats, -j 1, --graphs). The rejected share is of the candidates; the
question is whether an edge-aware filter would pay: it can save at most the
time spent verifying the candidates it would reject, estimated as their share
of the candidates times the verification, over the query's whole time. Each
query runs with the edge-triple filter (`DB.index.triples`, written by the
build) and without it (the file moved aside), side by side."""
import json, os, subprocess, sys, tempfile

build = os.path.abspath(sys.argv[1])
source = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/RDKit/Data/NCI/first_5K.smi"
omvik = os.path.join(build, "omvik")
QUERIES = ["C=O", "CO", "C#N", "CC(=O)C", "C(=O)N", "C(=O)O", "C1CCCCC1", "c1ccccc1", "c1ccncc1",
           "c1ccc2ccccc2c1", "CC(=O)Nc1ccccc1", "O=C1CCCCC1", "C=CC=O", "NC(=O)N", "S(=O)(=O)N"]
scratch = tempfile.mkdtemp()
db = os.path.join(scratch, os.path.basename(source))
with open(source, "rb") as f, open(db, "wb") as out:
    out.write(f.read())
subprocess.run([omvik, "build", "-q", db], check=True)


def stats(extra):
    path = os.path.join(scratch, "stats.jsonl")
    args = [omvik, "query", "-j", "1", "--graphs", "--stats", path, db] + [a for q in QUERIES for a in ("--smiles", q)]
    subprocess.run(args + extra, stdout=subprocess.DEVNULL, check=True)
    return [json.loads(line) for line in open(path)]


def best_of(extra, rounds=5):
    runs = [stats(extra) for _ in range(rounds)]
    return [min(runs, key=lambda r: r[i]["verify_seconds"])[i] for i in range(len(QUERIES))]


triples = db + ".omvik.txt.index.triples"
aside = os.path.join(scratch, "triples.aside")
ignored, matched = best_of(["--edge-labels", "ignore"]), best_of([])
os.rename(triples, aside)
unfiltered = best_of([])
os.rename(aside, triples)
print("query\tcandidates\tgraphs_ignoring\tgraphs_matching\trejected_share\tfilter_ms\tverify_ms_ignoring\tverify_ms_matching"
      "\trejects_share_of_query\tcandidates_unfiltered\tquery_ms\tquery_ms_unfiltered")
total_c = total_r = total_u = 0
for q, a, b, u in zip(QUERIES, ignored, matched, unfiltered):
    assert b["graphs"] == u["graphs"] and b["matches"] == u["matches"], q
    total_u += u["candidates"]
    total_c += b["candidates"]
    total_r += b["candidates"] - b["graphs"]
    share = (b["candidates"] - b["graphs"]) / max(b["candidates"], 1)
    # The rejects' part of the verification, taken as their share of the candidates.
    whole = b["load_seconds"] + b["filter_seconds"] + b["verify_seconds"]
    print(f"{q}\t{b['candidates']}\t{a['graphs']}\t{b['graphs']}\t{share:.2f}\t{1000 * b['filter_seconds']:.2f}"
          f"\t{1000 * a['verify_seconds']:.2f}\t{1000 * b['verify_seconds']:.2f}\t{share * b['verify_seconds'] / whole:.2f}"
          f"\t{u['candidates']}\t{1000 * whole:.2f}\t{1000 * (u['load_seconds'] + u['filter_seconds'] + u['verify_seconds']):.2f}")
print(f"all\t{total_c}\t\t\t{total_r / max(total_c, 1):.2f}\t\t\t\t\t{total_u}")
