#!/bin/sh
#SBATCH --job-name=omvik-shard
#SBATCH --output=omvik-shard-%A_%a.log
# One task of a Slurm job array: runs line SLURM_ARRAY_TASK_ID + 1 (one per
# shard, from 0) of a plan that `omvik query --plan` or `omvik build --plan`
# printed.
#
# usage: sbatch --array=0-<K-1> omvik-slurm-array.sh PLAN
#
# omvik-slurm-submit.sh submits it with the merge job that depends on it.
# The task's exit status is the line's: 0 once its shard's answer is
# written (whatever it found), 2 a failure.
set -u

if [ $# -ne 1 ] || [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "usage: sbatch --array=0-<K-1> $0 PLAN" >&2
  exit 2
fi
line=$(sed -n "$((SLURM_ARRAY_TASK_ID + 1))p" "$1")
if [ -z "$line" ]; then
  echo "$0: $1: no line for task $SLURM_ARRAY_TASK_ID" >&2
  exit 2
fi
exec sh -c "$line"
