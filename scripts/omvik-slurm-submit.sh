#!/bin/sh
# Submits a query of a sharded collection to Slurm: a job array of one task
# per shard (omvik-slurm-array.sh) and a merge job (omvik-slurm-merge.sh)
# that starts once every task has succeeded, writing OUTPUT.
#
# usage: omvik-slurm-submit.sh OUTPUT MANIFEST [QUERY OPTIONS] QUERY...
#
# The shards' folder, the query files, OUTPUT's folder and omvik must be at
# the same paths on the compute nodes. The plan is kept as
# DIR/runs/<run>/plan.txt. Only the tasks whose answer is missing (a task
# that failed or never ran leaves none) or older than the manifest are
# submitted: after a failed task the same command submits the tasks to rerun
# and a new merge. A failed task cancels the merge that waits on it
# (--kill-on-invalid-dep). Extra sbatch options (a partition, an account,
# cores per task) go in $SBATCH_OPTIONS. omvik is taken from $OMVIK, else
# from PATH; prints the job ids.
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

# The tasks to submit as sbatch --array takes them: runs of tasks as ranges
# (0-3,7), so that a whole array stays one range however many shards.
wanted= first= last=
end_range() {
  if [ -n "$first" ]; then
    if [ "$last" -gt "$first" ]; then range=$first-$last; else range=$first; fi
    wanted=${wanted:+$wanted,}$range
  fi
}
task=0
while [ "$task" -lt "$tasks" ]; do
  answer=$folder/shard-$task.tsv
  if [ ! -e "$answer" ] || [ "$manifest" -nt "$answer" ]; then
    if [ -n "$first" ] && [ "$last" -eq $((task - 1)) ]; then
      last=$task
    else
      end_range
      first=$task last=$task
    fi
  fi
  task=$((task + 1))
done
end_range

after=
if [ -n "$wanted" ]; then
  # shellcheck disable=SC2086  # the options are words of their own
  array=$(sbatch --parsable ${SBATCH_OPTIONS:-} --array="$wanted" "$here/omvik-slurm-array.sh" "$folder/plan.txt")
  array=${array%%;*}
  after="--dependency=afterok:$array --kill-on-invalid-dep=yes"
  echo "array job $array (tasks $wanted)"
fi
# shellcheck disable=SC2086
merge=$(sbatch --parsable ${SBATCH_OPTIONS:-} $after "$here/omvik-slurm-merge.sh" "$manifest" "$run" "$output")
echo "merge job ${merge%%;*}"
