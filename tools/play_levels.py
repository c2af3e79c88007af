#!/usr/bin/env python3
"""Plays every level's solution script headless through the real binary and prints a table.

    tools/play_levels.py [--binary PATH] [--seed N] [--jobs N] [--frames N]
                         [--quit-after-win SECONDS] [--levels DIR] [SCRIPT ...]

Each solution (tests/levels/level_<n>.script and level_<n>_<x>.script, or the SCRIPTs named) runs on
a fresh temporary profile set to level n:

    sketchmobile profile set level int N --profile P
    sketchmobile --headless --seed 1 --frames 2400 --script S --profile P --stats --verbose
    sketchmobile events --profile P

A level is won when its event log shows "progression complete int level N" and no
"progression fail"; anything else is lost. The table gives, per script: won or lost, the game time
of the finish counted from the start of the drive (the start press) and from launch, the coins taken
on the way (before the win panel's level bonus), the frames run and the frames per second of the
headless run (frames / its wall seconds). The totals add the game seconds simulated and the wall
seconds of the headless runs (the profile and events commands are not counted) and give their ratio,
the times real time of all solutions played in a row. With --jobs above 1 the runs overlap, so the
elapsed time is printed too.

Exit status: 0 every level won; 1 a level lost (or its run failed); 2 a bad command line or no
solution scripts found.
"""
import argparse
import concurrent.futures
import pathlib
import re
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
SCRIPT_NAME = re.compile(r"^level_(\d+)(?:_[A-Za-z0-9_-]+)?\.script$")
DRIVE = re.compile(r"drive started at ([0-9.]+) s")
FINISH = re.compile(r"finish reached at ([0-9.]+) s with (-?\d+) coins taken")
STATS = re.compile(r"^frames (\d+)(?:, .*first frame after (\d+) ms)?", re.M)
FRAME_SECONDS = 1.0 / 60.0


def find_scripts(folder):
    found = []
    for path in folder.iterdir():
        m = SCRIPT_NAME.match(path.name)
        if m and path.is_file():
            found.append((int(m.group(1)), path.name, path))
    return sorted(found)


def level_of(path):
    m = SCRIPT_NAME.match(path.name)
    return int(m.group(1)) if m else None


def run(cmd):
    return subprocess.run(cmd, capture_output=True, text=True, check=False)


def play(binary, level, script, args):
    """Plays one solution; returns a dict of what the run showed."""
    row = {"name": script.stem, "level": level, "won": False, "note": ""}
    with tempfile.TemporaryDirectory(prefix="play_levels_") as tmp:
        profile = str(pathlib.Path(tmp) / "p.db")
        r = run([binary, "profile", "set", "level", "int", str(level), "--profile", profile])
        if r.returncode != 0:
            row["note"] = "profile set failed: " + (r.stderr.strip().splitlines() or ["?"])[-1]
            return row
        cmd = [binary, "--headless", "--seed", str(args.seed), "--frames", str(args.frames), "--script", str(script),
               "--profile", profile, "--stats", "--verbose"]
        if args.quit_after_win is not None:
            cmd += ["--quit-after-win", str(args.quit_after_win)]
        start = time.perf_counter()
        r = run(cmd)
        row["wall"] = time.perf_counter() - start
        if r.returncode != 0:
            row["note"] = f"exit {r.returncode}: " + (r.stderr.strip().splitlines() or ["?"])[-1]
            return row
        stats = STATS.search(r.stdout)
        row["frames"] = int(stats.group(1)) if stats else args.frames
        if stats and stats.group(2):
            row["first_frame_ms"] = int(stats.group(2))
        # The last drive before the finish: a lost try restarts the drive.
        drive_start = None
        for line in r.stderr.splitlines():
            m = DRIVE.search(line)
            if m:
                drive_start = float(m.group(1))
            m = FINISH.search(line)
            if m and "finish" not in row:
                row["finish"] = float(m.group(1))
                row["coins"] = int(m.group(2))
                if drive_start is not None:
                    row["drive"] = row["finish"] - drive_start
        r = run([binary, "events", "--profile", profile])
        if r.returncode != 0:
            row["note"] = "events failed: " + (r.stderr.strip().splitlines() or ["?"])[-1]
            return row
        complete = f"progression complete int level {level} " in r.stdout or r.stdout.endswith(
            f"progression complete int level {level}\n")
        failed = "progression fail" in r.stdout
        row["won"] = complete and not failed
        if failed:
            row["note"] = "a try was lost" + (" before the win" if complete else "")
        elif not complete:
            row["note"] = "no finish in the frames run"
    return row


def seconds(value, width=8):
    return f"{value:{width}.2f}" if value is not None else " " * (width - 1) + "-"


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Play every level's solution script headless through the real binary and print won or "
        "lost, the finish time, the coins taken and the frame rate of each, and the totals.",
        epilog="Exit status: 0 every level won, 1 a level lost or its run failed, 2 a bad command line.")
    parser.add_argument("scripts", nargs="*", type=pathlib.Path, metavar="SCRIPT",
                        help="solution scripts to play (default: every level_<n>[_<x>].script in --levels)")
    parser.add_argument("--binary", default=str(ROOT / "build/release/src/app/sketchmobile"),
                        help="the game's binary (default: build/release/src/app/sketchmobile)")
    parser.add_argument("--levels", type=pathlib.Path, default=ROOT / "tests/levels",
                        help="the folder of solution scripts (default: tests/levels)")
    parser.add_argument("--seed", type=int, default=1, help="the game's seed (default 1, as the suite plays)")
    parser.add_argument("--frames", type=int, default=2400,
                        help="frames per run, 1/60 s each (default 2400: 40 s of game time, as the suite plays)")
    parser.add_argument("--quit-after-win", type=float, metavar="SECONDS",
                        help="end each run SECONDS of game time after the finish (the game's --quit-after-win; "
                        "1 or more keeps the win panel, which saves the level), to save time")
    parser.add_argument("--jobs", type=int, default=1,
                        help="runs at once (default 1: the wall times are then those of a run in a row)")
    args = parser.parse_args(argv)
    if args.jobs < 1 or args.frames < 1 or args.seed < 0:
        parser.error("--jobs and --frames take a positive number, --seed one of 0 or more")
    if args.quit_after_win is not None and not 0 <= args.quit_after_win <= 3600:
        parser.error("--quit-after-win takes game seconds from 0 to 3600")
    if not pathlib.Path(args.binary).is_file():
        parser.error(f"no game binary at {args.binary} (build it, or name it with --binary)")

    if args.scripts:
        plays = []
        for path in args.scripts:
            level = level_of(path)
            if level is None or not path.is_file():
                parser.error(f"{path}: not a solution script named level_<n>[_<x>].script")
            plays.append((level, path.name, path))
    else:
        if not args.levels.is_dir():
            parser.error(f"no folder {args.levels}")
        plays = find_scripts(args.levels)
        if not plays:
            parser.error(f"no level_<n>.script in {args.levels}")

    began = time.perf_counter()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        rows = list(pool.map(lambda p: play(args.binary, p[0], p[2], args), plays))
    elapsed = time.perf_counter() - began

    name_width = max(len("script"), *(len(r["name"]) for r in rows))
    print(f"{'script':<{name_width}}  level  result  finish s   finish s  coins  frames      fps  first frame")
    print(f"{'':<{name_width}}                 (drive)  (launch)                          ms")
    for r in rows:
        fps = r["frames"] / r["wall"] if r.get("wall") and "frames" in r else None
        first = r.get("first_frame_ms")
        print(f"{r['name']:<{name_width}}  {r['level']:5d}  {'won' if r['won'] else 'LOST':<6}  "
              f"{seconds(r.get('drive'))}  {seconds(r.get('finish'), 9)}  "
              f"{r['coins'] if 'coins' in r else '-':>5}  {r.get('frames', '-'):>6}  "
              f"{f'{fps:7.0f}' if fps else '      -'}  {first if first is not None else '-':>11}"
              + (f"  {r['note']}" if r["note"] else ""))

    game = sum(r.get("frames", 0) for r in rows) * FRAME_SECONDS
    wall = sum(r.get("wall", 0.0) for r in rows)
    won = sum(1 for r in rows if r["won"])
    print()
    print(f"won {won} of {len(rows)}")
    print(f"game seconds simulated {game:.1f}, wall seconds {wall:.2f} (headless runs, in a row), "
          f"{game / wall if wall else 0:.1f} times real time")
    if args.jobs > 1:
        print(f"elapsed {elapsed:.2f} s with {args.jobs} jobs")
    return 0 if won == len(rows) else 1


if __name__ == "__main__":
    sys.exit(main())
