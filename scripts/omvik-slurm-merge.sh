#!/bin/sh
#SBATCH --job-name=omvik-merge
#SBATCH --output=omvik-merge-%j.log
# The job that merges the shards' answers of a run once the array's tasks
# have ended.
#
# usage: sbatch --dependency=afterok:<ARRAY JOB> omvik-slurm-merge.sh MANIFEST RUN OUTPUT
#
# omvik is taken from $OMVIK, else from PATH. The exit status is omvik
# merge's: 0 a match, 1 none, 2 a failure (a shard's answer missing or
# damaged, said by name), 3 an answer cut by --timeout.
set -u

if [ $# -ne 3 ]; then
  echo "usage: sbatch --dependency=afterok:<ARRAY JOB> $0 MANIFEST RUN OUTPUT" >&2
  exit 2
fi
exec "${OMVIK:-omvik}" merge "$1" --run "$2" -o "$3"
