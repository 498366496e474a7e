#!/bin/sh
#SBATCH --job-name=omvik-merge
#SBATCH --output=omvik-merge-%j.log
# The job that merges the shards' answers of a run once the array's tasks
# have ended.
#
# usage: sbatch --dependency=afterok:<ARRAY JOB> omvik-slurm-merge.sh MANIFEST RUN OUTPUT
#
# omvik is taken from $OMVIK, else from PATH. The job succeeds once OUTPUT
# is written, so that jobs chained `afterok` on it run whatever it found;
# the answer's status goes to its log (standard output): omvik merge's 0 a
# match, 1 none, 3 an answer cut by --timeout. A failure (a shard's answer
# missing or damaged, said by name) fails the job with 2.
set -u

if [ $# -ne 3 ]; then
  echo "usage: sbatch --dependency=afterok:<ARRAY JOB> $0 MANIFEST RUN OUTPUT" >&2
  exit 2
fi
"${OMVIK:-omvik}" merge "$1" --run "$2" -o "$3"
status=$?
case $status in
  0) echo "omvik merge: status 0: $3 holds the answer, with a match" ;;
  1) echo "omvik merge: status 1: $3 holds the answer, no match" ;;
  3) echo "omvik merge: status 3: $3 holds the answer, a shard's cut by --timeout" ;;
  *) echo "omvik merge: status $status: failed, $3 not written" >&2; exit "$status" ;;
esac
