#!/usr/bin/env python3
"""Windowed frames and start-up beside the display's floor, from one run.

Plays level 1 in a real window (its solution script, a fresh profile each round) and runs
bench_floor_window (clear, one textured quad, swap) at the same size, in turns, so both meet the
same load. Both print the --stats line; this prints the medians over the rounds of the 99th
percentile frame and the time to the first frame, and their ratios to the floor. Without a
DISPLAY it starts Xvfb for the run.

    bench/render/window_floor.py [--rounds 5] [--size 1080x2340] [--frames 600]
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STATS = re.compile(r"frames (\d+), median ([\d.]+) ms, 99th percentile ([\d.]+) ms, worst ([\d.]+) ms, "
                   r"first frame after (\d+) ms")


def run(cmd, env):
    out = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=300)
    m = STATS.search(out.stdout + out.stderr)
    if not m:
        sys.exit(f"no --stats line from {' '.join(cmd)}:\n{out.stdout}{out.stderr}")
    return float(m.group(3)), float(m.group(5))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", default=os.path.join(ROOT, "build/release/src/app/sketchmobile"))
    ap.add_argument("--floor", default=os.path.join(ROOT, "build/release/bench/render/bench_floor_window"))
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--size", default="1080x2340")
    ap.add_argument("--frames", type=int, default=600)
    args = ap.parse_args()
    env = dict(os.environ)
    xvfb = None
    if not env.get("DISPLAY"):
        w, h = args.size.split("x")
        env["DISPLAY"] = ":%d" % (90 + os.getpid() % 800)
        xvfb = subprocess.Popen(["Xvfb", env["DISPLAY"], "-screen", "0", f"{max(int(w), 1280)}x{int(h) + 100}x24",
                                 "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
    script = os.path.join(ROOT, "tests/levels/level_1.script")
    game, floor = [], []
    try:
        for _ in range(args.rounds):
            with tempfile.TemporaryDirectory() as tmp:
                game.append(run([args.binary, "--size", args.size, "--frames", str(args.frames), "--seed", "1",
                                 "--stats", "--script", script, "--profile", os.path.join(tmp, "p.db")], env))
            floor.append(run([args.floor, "--size", args.size, "--frames", str(args.frames)], env))
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
    med = lambda rows, k: statistics.median(r[k] for r in rows)
    print(f"{'':24}{'game':>10}{'floor':>10}{'ratio':>8}   (medians of {args.rounds} rounds, {args.size})")
    for name, k in (("99th percentile frame ms", 0), ("first frame ms", 1)):
        g, f = med(game, k), med(floor, k)
        print(f"{name:24}{g:10.2f}{f:10.2f}{g / f:8.2f}")


if __name__ == "__main__":
    main()
