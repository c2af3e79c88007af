#!/usr/bin/env python3
"""Measures the tap windows of the duels: for each jump platform, the span of tap times whose punch
lands the fist on tile 4 or 5 (a bonus above 3.5), played through the real binary.

    tools/duel_windows.py [--binary PATH] [--jobs N] [--span SECONDS] [--retime] [DUEL ...]

Each duel (1 to 5, or those named) is played headless from a fresh profile with the glove unlocked
and the duel's `levelPVP`, with the car of its stored solution (tools/levelgen/duel_solutions.py):

    sketchmobile profile set tool_3 int 1 --profile P
    sketchmobile profile set levelPVP int N --profile P
    sketchmobile --headless --duel --seed 1 --frames F --script S --profile P --verbose

Platform by platform, the taps before it stay at the solution's times (or, with --retime, at the
middles of the windows found so far) and the platform's tap is moved frame by frame (1/60 s) over
SECONDS either side of the solution's time (default 0.8; with --retime, shifted as the tap before
it was; searches over 0.4 s try every third frame first and then every frame next to a high one); the bonus of that tap's jump is read from
the "vehicle jumps at x X with bonus B" line. A window is a run of neighbouring frames that all land
on tiles 4-5; its width is its frames times 1000/60 ms. The table gives, per platform, the solution's
tap, the widest window (first and last tap time, width in ms) and the bonus of the solution's tap.

--retime prints the DUEL_TAPS table of duel_solutions.py with every tap at the middle of its
platform's widest window (of its tile-5 part when it has one: the highest jump clears the longest
pits), each one found with the taps before it already moved (a window as wide as
the search, where the tutorial holds the car until the tap, keeps the solution's tap).

Exit status: 0 every platform has a window; 1 a platform has none; 2 a bad command line.
"""
import argparse
import concurrent.futures
import pathlib
import re
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
from levelgen import duel_solutions  # noqa: E402

JUMP = re.compile(r"vehicle jumps at x (-?[0-9.]+) with bonus (-?[0-9.]+)")
FRAME = 1.0 / 60.0
HIGH = 3.5  # a bonus above this is tile 4 or 5


def play(binary, duel, taps, frames):
    """Bonuses of the player's jumps, in order, with these taps."""
    lines = list(duel_solutions.duel_build().lines)
    for t in taps:
        lines.append(f"{t:.4f} down 300 300")
        lines.append(f"{t + 0.05:.4f} up 300 300")
    lines.sort(key=lambda line: float(line.split()[0]))
    with tempfile.TemporaryDirectory() as d:
        script = pathlib.Path(d) / "duel.script"
        script.write_text("\n".join(lines) + "\n")
        profile = str(pathlib.Path(d) / "p.db")
        for key, value in (("tool_3", 1), ("levelPVP", duel)):
            subprocess.run([binary, "profile", "set", key, "int", str(value), "--profile", profile],
                           capture_output=True, check=True)
        out = subprocess.run([binary, "--headless", "--duel", "--seed", "1", "--frames", str(frames),
                              "--script", str(script), "--profile", profile, "--verbose"],
                             capture_output=True, text=True, check=False)
    return [float(m.group(2)) for m in JUMP.finditer(out.stderr + out.stdout)]


def widest(times, bonuses, high=HIGH):
    """The widest run of neighbouring frames (times a frame apart) that all land above `high`: first
    and last tap time and width in ms, or None."""
    best, run = None, []
    for t, b in zip(times + [None], bonuses + [0.0]):
        if t is not None and b > high and (not run or t - run[-1] < 1.5 * FRAME):
            run.append(t)
            continue
        if run and (best is None or len(run) > len(best)):
            best = run
        run = [t] if t is not None and b > high else []
    if best is None:
        return None
    return best[0], best[-1], len(best) * FRAME * 1000


def measure(binary, duel, jobs, span, retime):
    stored = duel_solutions.DUEL_TAPS[duel]
    fixed, rows = [], []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for k, tap in enumerate(stored):
            # With --retime the search follows the taps already moved.
            centre = tap + (fixed[-1] - stored[k - 1] if k else 0)
            steps = int(round(span / FRAME))
            frames = int((centre + span + 2.0) * 60)

            def kth(t):
                jumps = play(binary, duel, fixed + [t], frames)
                return jumps[k] if len(jumps) > k else 0.0

            # A short search takes every frame; a long one every third frame first, then every frame
            # around what landed high.
            stride = 1 if span <= 0.4 else 3
            coarse = [centre + i * FRAME for i in range(-steps, steps + 1, stride)]
            found = dict(zip(coarse, pool.map(kth, coarse)))
            near = sorted({centre + (i + j) * FRAME for i in range(-steps, steps + 1, stride)
                           if found[centre + i * FRAME] > HIGH for j in range(1 - stride, stride)} - set(found))
            found.update(zip(near, pool.map(kth, near)))
            times = sorted(found)
            bonuses = [found[t] for t in times]
            own = kth(tap)
            window = widest(times, bonuses)
            rows.append((k + 1, tap, window, own))
            # A window that fills the whole search (the tutorial's platform holds the car until the
            # tap) keeps the solution's tap.
            if retime and window and window[2] < (2 * steps - 3) * FRAME * 1000:
                # Tile 5 when the window holds some: the highest jump clears the longest pits.
                inside = [(t, b) for t, b in zip(times, bonuses) if window[0] <= t <= window[1]]
                top = widest([t for t, _ in inside], [b for _, b in inside], 4.5) or window
                fixed.append(round((top[0] + top[1]) / 2, 2))
            elif retime and window:
                fixed.append(round(centre, 2))
            else:
                fixed.append(tap)
    return rows, fixed


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("duels", nargs="*", type=int, metavar="DUEL")
    ap.add_argument("--binary", default=str(ROOT / "build" / "release" / "src" / "app" / "sketchmobile"))
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--span", type=float, default=0.8)
    ap.add_argument("--retime", action="store_true")
    a = ap.parse_args()
    duels = a.duels or sorted(duel_solutions.DUEL_TAPS)
    if any(n not in duel_solutions.DUEL_TAPS for n in duels) or a.jobs < 1 or not 0 < a.span <= 5:
        ap.error("duels are 1 to 5, --jobs at least 1, --span in (0, 5]")
    missing = False
    table = {}
    print("duel platform  tap    window (s)       width   bonus at tap")
    for n in duels:
        rows, fixed = measure(a.binary, n, a.jobs, a.span, a.retime)
        table[n] = fixed
        for k, tap, window, own in rows:
            if window:
                print(f"{n:4} {k:8}  {tap:6.2f}  {window[0]:6.2f}-{window[1]:6.2f}  {window[2]:5.0f} ms  {own:.2f}")
            else:
                missing = True
                print(f"{n:4} {k:8}  {tap:6.2f}  none                      {own:.2f}")
    if a.retime:
        print("DUEL_TAPS = {")
        for n in duels:
            print(f"    {n}: [{', '.join(f'{t:.2f}' for t in table[n])}],")
        print("}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
