#!/bin/sh
# Plays LEVELS levels on each of the seeds 1..SEEDS at once with the release build, each on a fresh profile, and
# prints one row of figures per seed. Fails when any run stalls, crashes, locks in, shows an experience bar above
# its limit, misses a mode of the level table, or grows in scene nodes or memory (see `breakstack sim --soak`).
# Usage: tools/soak.sh GAME [LEVELS] [SEEDS]
set -u
game=$1
levels=${2:-3000}
seeds=${3:-8}
work=$(mktemp -d "${TMPDIR:-/tmp}/breakstack-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT

seed=1
while [ "$seed" -le "$seeds" ]; do
  ( "$game" --data-dir "$work/$seed" sim --levels "$levels" --seed "$seed" --soak --check-growth \
      >"$work/$seed.row" 2>"$work/$seed.log"
    echo $? >"$work/$seed.rc" ) &
  seed=$((seed + 1))
done
wait

failed=0
seed=1
while [ "$seed" -le "$seeds" ]; do
  rc=$(cat "$work/$seed.rc")
  if [ -s "$work/$seed.row" ]; then cat "$work/$seed.row"; else echo "seed $seed | no figures"; fi
  if [ "$rc" -ne 0 ]; then
    failed=1
    if [ "$rc" -gt 128 ]; then echo "  seed $seed crashed (signal $((rc - 128)))"; fi
    grep '^sim:' "$work/$seed.log" | sed 's/^/  /'
  fi
  seed=$((seed + 1))
done
if [ "$failed" -ne 0 ]; then
  echo "soak: failed"
  exit 1
fi
echo "soak: $seeds seeds of $levels levels played through"
