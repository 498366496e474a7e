#!/bin/sh
# Times `omvik_console_nodesets 1 -b` against `omvik_console -b` on the same
# databases and reports the wall-time ratio and the peak resident memory.
#
# usage: compare_build.sh BUILD_DIR [RUNS] [DATABASE...]
#   BUILD_DIR  a Release build folder holding both programs
#   RUNS       runs per program and database; the median wall time counts (default 5)
#   DATABASE   database text files (default: the two shared sample databases)
#
# Each database is copied to a temporary folder first, since the index is
# written beside it.
set -eu

build_dir=${1:?usage: compare_build.sh BUILD_DIR [RUNS] [DATABASE...]}
runs=${2:-5}
[ $# -ge 2 ] && shift 2 || shift $#
data="$(cd "$(dirname "$0")/../../.." && pwd)/shared/data"
[ $# -eq 0 ] && set -- "$data/molecules_small_db.txt" "$data/synth_10k_db.txt"

console="$build_dir/omvik_console"
nodesets="$build_dir/omvik_console_nodesets"
for program in "$console" "$nodesets"; do
  [ -x "$program" ] || { echo "missing $program" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints "<median wall seconds> <peak kB of that run>" for one command.
measure() {
  for _ in $(seq "$runs"); do
    begin=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/peak" "$@" > /dev/null 2> "$work/stderr" || true
    end=$(date +%s%N)
    echo "$(( (end - begin) / 1000 )) $(cat "$work/peak")"
  done | sort -n | awk '{ line[NR] = $0 } END { split(line[int((NR + 1) / 2)], f, " "); printf "%.4f %s\n", f[1] / 1e6, f[2] }'
}

printf '%-28s %12s %12s %8s %12s %12s %12s\n' database console_s nodesets_s ratio console_kB nodesets_kB index_kB
for database in "$@"; do
  name=$(basename "$database")
  cp "$database" "$work/$name"
  set -- $(measure "$console" -b "$work/$name")
  console_s=$1 console_kb=$2
  set -- $(measure "$nodesets" 1 -b "$work/$name")
  nodesets_s=$1 nodesets_kb=$2
  index_kb=$(( $(stat -c %s "$work/$name.index") / 1024 ))
  ratio=$(awk -v a="$nodesets_s" -v b="$console_s" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
  printf '%-28s %12s %12s %8s %12s %12s %12s\n' "$name" "$console_s" "$nodesets_s" "$ratio" "$console_kb" "$nodesets_kb" "$index_kb"
done
