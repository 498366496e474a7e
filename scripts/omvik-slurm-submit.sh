#!/bin/sh
# Submits a query of a sharded collection to Slurm: a job array of one task
# per shard (omvik-slurm-array.sh) and a merge job (omvik-slurm-merge.sh)
# that starts once every task has succeeded, writing OUTPUT.
#
# usage: omvik-slurm-submit.sh OUTPUT MANIFEST [QUERY OPTIONS] QUERY...
#
# The shards' folder, the query files, OUTPUT's folder and omvik must be at
# the same paths on the compute nodes. The plan is kept as
# DIR/runs/<run>/plan.txt: a failed task is rerun with
#   sbatch --array=<task> omvik-slurm-array.sh DIR/runs/<run>/plan.txt
# and the merge then with omvik-slurm-merge.sh. Extra sbatch options (a
# partition, an account, cores per task) go in $SBATCH_OPTIONS. omvik is
# taken from $OMVIK, else from PATH; prints the two job ids.
set -eu

if [ $# -lt 3 ]; then
  echo "usage: $0 OUTPUT MANIFEST [QUERY OPTIONS] QUERY..." >&2
  exit 2
fi
output=$1
# Absolute, for the jobs, which may start in another folder.
manifest=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
omvik=${OMVIK:-omvik}
here=$(cd "$(dirname "$0")" && pwd)

plan=$("$omvik" query "$manifest" --plan --build --quiet "$@")
run=$(printf '%s\n' "$plan" | sed -n "1s/.* --run '\([A-Za-z0-9._-]*\)'.*/\1/p")
folder=$(dirname "$manifest")/runs/$run
mkdir -p "$folder"
printf '%s\n' "$plan" > "$folder/plan.txt"
tasks=$(printf '%s\n' "$plan" | wc -l)

# shellcheck disable=SC2086  # the options are words of their own
array=$(sbatch --parsable ${SBATCH_OPTIONS:-} --array=0-$((tasks - 1)) "$here/omvik-slurm-array.sh" "$folder/plan.txt")
array=${array%%;*}
# shellcheck disable=SC2086
merge=$(sbatch --parsable ${SBATCH_OPTIONS:-} --dependency=afterok:"$array" "$here/omvik-slurm-merge.sh" \
  "$manifest" "$run" "$output")
echo "array job $array, merge job ${merge%%;*}"
