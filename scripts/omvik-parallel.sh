#!/bin/sh
# Answers queries over a sharded collection with GNU parallel: one task per
# shard spread over the hosts of an sshlogin file (a line ":" is this
# machine), then the shards' answers merged into OUTPUT.
#
# usage: omvik-parallel.sh HOSTS OUTPUT MANIFEST [QUERY OPTIONS] QUERY...
#
# The shards' folder, the query files and omvik must be at the same paths on
# every host (a shared file system). A task that fails is rerun by running
# the same command again: parallel's job log, kept beside the run's shard
# answers, lets it start only the tasks that did not finish. omvik is taken
# from $OMVIK, else from PATH. The exit status is omvik merge's.
set -eu

if [ $# -lt 4 ]; then
  echo "usage: $0 HOSTS OUTPUT MANIFEST [QUERY OPTIONS] QUERY..." >&2
  exit 2
fi
hosts=$1 output=$2 manifest=$3
shift 3
omvik=${OMVIK:-omvik}

# --build: a task builds its shard's index where it is missing or stale.
plan=$("$omvik" query "$manifest" --plan --build --quiet "$@")
run=$(printf '%s\n' "$plan" | sed -n "1s/.* --run '\([A-Za-z0-9._-]*\)'.*/\1/p")
runs=$(dirname "$manifest")/runs
mkdir -p "$runs/$run"

# A task succeeds once its shard's answer is written, whatever it found; one
# that fails leaves no answer, which the merge names.
printf '%s\n' "$plan" |
  parallel --sshloginfile "$hosts" --joblog "$runs/$run/parallel.log" --resume-failed 'sh -c {}' || true

exec "$omvik" merge "$manifest" --run "$run" -o "$output"
