#!/bin/sh
# Runs the fuzz targets built in BUILD_DIR, each for SECONDS, at most JOBS at once, and prints what each did.
#   fuzz/run.sh BUILD_DIR SECONDS JOBS [TARGET...]      (all targets when none is named)
# Each target starts from its committed corpus (fuzz/corpus/NAME, which keeps every crash input found so far as a
# regression case) and the shipped files it reads; new inputs go to BUILD_DIR/corpus/NAME and crash inputs to
# BUILD_DIR/crashes/NAME. Exits 1 when any target crashed.
set -u
build=$1 seconds=$2 jobs=$3
shift 3
root=$(cd "$(dirname "$0")/.." && pwd)
targets=${*:-"profile csv level_table localization replay scene save_file"}

seeds() {
  case $1 in
    csv) ls "$root"/assets/LevelData/*.csv "$root"/assets/localization.csv ;;
    level_table) ls "$root"/assets/LevelData/*.csv ;;
    localization) ls "$root"/assets/localization.csv ;;
    replay) ls "$root"/tests/app/data/*.replay ;;
    scene) find "$root"/assets/scenes "$root"/assets/prefabs -name '*.json' ;;
  esac | paste -sd, -
}

run_one() {
  name=$1
  work=$build/corpus/$name crashes=$build/crashes/$name log=$build/logs/$name.log
  mkdir -p "$work" "$crashes" "$build/logs"
  seed_list=$(seeds "$name")
  # Fork mode goes on after a crash, so one run counts every crash it meets in its time.
  BREAKSTACK_ASSETS="$root/assets" "$build/bin/fuzz_$name" -fork=1 -ignore_crashes=1 -ignore_ooms=1 \
    -ignore_timeouts=1 -timeout=10 -rss_limit_mb=2048 -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$crashes/" ${seed_list:+-seed_inputs="$seed_list"} "$work" "$root/fuzz/corpus/$name" \
    >"$log" 2>&1
  stats=$(grep -a '^#[0-9]*:' "$log" | tail -n 1)
  execs=$(printf '%s\n' "$stats" | sed -n 's/^#\([0-9]*\):.*/\1/p')
  failures=$(printf '%s\n' "$stats" | sed -n 's|.*oom/timeout/crash: \([0-9]*\)/\([0-9]*\)/\([0-9]*\).*|\1 \2 \3|p')
  set -- ${failures:-0 0 0}
  found=$(find "$crashes" -type f | wc -l)
  printf '%-18s %12s execs  %s crashes  %s timeouts  %s out of memory  (%s inputs in %s)\n' \
    "fuzz_$name" "${execs:-0}" "$3" "$2" "$1" "$found" "$crashes" >"$build/logs/$name.summary"
  [ "$3" = 0 ] && [ "$2" = 0 ] && [ "$1" = 0 ] && [ -n "$execs" ]
}

echo "Fuzzing $(echo $targets | wc -w) targets for $seconds s each, $jobs at a time (logs in $build/logs)"
status=0 running=0 pids=""
for name in $targets; do
  run_one "$name" &
  pids="$pids $!"
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    for pid in $pids; do wait "$pid" || status=1; done
    pids="" running=0
  fi
done
for pid in $pids; do wait "$pid" || status=1; done
for name in $targets; do cat "$build/logs/$name.summary"; done
[ "$status" = 0 ] || echo "A target failed: its log and the inputs in its crash folder tell what and where."
exit $status
