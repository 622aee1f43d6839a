#!/usr/bin/env python3
"""The frame budget of the game beside the simplest program that draws a picture, in one run.

Run under a virtual display (make bench does: xvfb-run). For 2 cores (taskset -c 0,1, LP_NUM_THREADS=2) and for
all cores it runs the reference program and the first level's replay, and prints for each the mean work per
frame, the ratio of the two, frames over the 60 fps budget, samples passed per frame and heap allocations per
frame. Then the headless simulation's speed over 200 levels and the charging frame against the bare loop.

    bench/window/summary.py BIN_DIR
"""

import json
import os
import re
import subprocess
import sys
import tempfile

REPLAY = "tests/app/data/first_level.replay"
FRAMES = re.compile(r"(\d+) frames at (\d+)x(\d+): ([\d.]+) ms of work per frame, 95% within ([\d.]+) ms, "
                    r"slowest ([\d.]+) ms, (\d+) at or over the 60 fps budget, (\d+) after the first")
COUNTS = re.compile(r"(samples passed|heap allocations) per frame: mean ([\d.]+), median (\d+), max (\d+); "
                    r"from frame (\d+) on: mean ([\d.]+), (\d+) frames above 0")


def run_measured(command, two_cores):
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    if two_cores:
        env["LP_NUM_THREADS"] = "2"
        command = ["taskset", "-c", "0,1"] + command
    else:
        env.pop("LP_NUM_THREADS", None)
    out = subprocess.run(command, env=env, capture_output=True, text=True, check=True)
    text = out.stdout + out.stderr
    frames = FRAMES.search(text)
    if not frames:
        sys.exit(f"no frame report from {' '.join(command)}:\n{text}")
    result = {"frames": int(frames[1]), "mean_ms": float(frames[4]), "p95_ms": float(frames[5]),
              "slowest_ms": float(frames[6]), "over": int(frames[7]), "over_after_first": int(frames[8])}
    for counts in COUNTS.finditer(text):
        key = "samples" if counts[1] == "samples passed" else "allocations"
        result[key] = {"mean": float(counts[2]), "median": int(counts[3]), "max": int(counts[4]),
                       "steady_from": int(counts[5]), "steady_mean": float(counts[6]), "steady_nonzero": int(counts[7])}
    return result


def print_window(bin_dir, label, two_cores):
    reference = run_measured([f"{bin_dir}/window_reference"], two_cores)
    game = run_measured([f"{bin_dir}/breakstack_counted", "--verbose", "play", "--measure", "--replay", REPLAY], two_cores)
    screen = 540 * 960
    print(f"== {label}")
    print(f"  mean work per frame: game {game['mean_ms']:.2f} ms, reference {reference['mean_ms']:.2f} ms, "
          f"ratio {game['mean_ms'] / reference['mean_ms']:.2f}x")
    for name, r in (("game", game), ("reference", reference)):
        s, a = r["samples"], r["allocations"]
        print(f"  {name:9}: {r['frames']} frames, 95% within {r['p95_ms']:.2f} ms, slowest {r['slowest_ms']:.2f} ms, "
              f"{r['over']} over 16.7 ms ({r['over_after_first']} after the first)")
        print(f"  {'':9}  samples passed per frame: mean {s['mean'] / 1e6:.3f} M ({s['mean'] / screen:.2f} screens), "
              f"median {s['median'] / 1e6:.3f} M, max {s['max'] / 1e6:.3f} M")
        print(f"  {'':9}  heap allocations per frame: mean {a['mean']:.1f}, median {a['median']}, max {a['max']}; "
              f"from frame {a['steady_from']} on: mean {a['steady_mean']:.2f}")


def print_simulation(bin_dir):
    with tempfile.TemporaryDirectory() as data:
        out = subprocess.run([f"{bin_dir}/breakstack", "--data-dir", data, "sim", "--levels", "200", "--json"],
                             capture_output=True, text=True, check=True)
    summary = json.loads(out.stdout)
    speed = summary["simSeconds"] / summary["wallSeconds"]
    print(f"== sim --levels 200: {summary['simSeconds']:.0f} s of game in {summary['wallSeconds']:.2f} s: "
          f"{speed:.0f}x real time")


def print_charging(bin_dir):
    # A median of five runs: on a shared machine one run swings by a tenth.
    out = subprocess.run([f"{bin_dir}/bench_core_loop", "--benchmark_filter=BM_ChopChargingFrame",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                          "--benchmark_format=json"], capture_output=True, text=True, check=True)
    run = next(b for b in json.loads(out.stdout)["benchmarks"] if b.get("aggregate_name") == "median")
    print(f"== charging frame against the bare loop (median of 5): {run['ratio']:.2f}x, "
          f"{run['cpu_time']:.1f} ns against {run['reference_ns']:.1f} ns, "
          f"{run['allocs_per_frame']:.0f} allocations per frame")


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else "build/release/bin"
    print_window(bin_dir, "2 cores (taskset -c 0,1, LP_NUM_THREADS=2)", True)
    print_window(bin_dir, f"all {os.cpu_count()} cores", False)
    print_simulation(bin_dir)
    print_charging(bin_dir)


if __name__ == "__main__":
    main()
