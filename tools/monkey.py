#!/usr/bin/env python3
"""Plays many short headless games of random presses and looks for the places where the game stops.

    tools/monkey.py [--games N] [--first SEED] [--jobs N] [--seconds MIN MAX] [--binary PATH]
                    [--keep DIR] [--quiet]
    tools/monkey.py --replay SEED [--keep DIR]

Each game is made from its seed alone: a random profile (level 1 to 40, 0 to 2000 coins, each of the
firework, glove, umbrella and propeller unlocked or not, sound and vibration on or off; one game in
four starts in a duel, 1 to 5) and a random input script of taps, drags, held presses and keys, most
of the presses aimed at the buttons the scenes lay out (content/scenes/*.json), the rest anywhere on
the screen. It runs through the real binary:

    sketchmobile --headless --seed SEED --stall-check 8 --script S --profile P [--duel]

A game is kept when it stalls (status 3, the game's line says where), crashes or ends with any other
status than 0, or leaves a profile that fails its integrity check (SQLite's integrity check, a
readable `profile dump`, a level of 1 or more). The counts are printed, and every kept game with its
seed: `--replay SEED` plays it again (the same profile and script) and keeps its files.

Exit status: 0 no game kept; 1 some kept; 2 a bad command line.
"""
import argparse
import concurrent.futures
import json
import pathlib
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
STALL_LIMIT = 8
# The share of presses aimed at a button the scenes lay out; the others land anywhere.
AIMED = 0.7
KEYS = ["space", "return", "escape", "left", "right", "up", "down", "a", "x"]


def button_points():
    """Every press target the scenes lay out (objects with a collider), as canvas points."""
    points = set()

    def walk(objects, x, y, on_canvas):
        for o in objects:
            pos = o.get("position", [0, 0, 0])
            px, py = (x + pos[0], y + pos[1]) if on_canvas else (0, 0)
            kinds = {b.get("type") or b.get("$type") for b in o.get("behaviours", []) if isinstance(b, dict)}
            canvas = on_canvas or "Canvas" in kinds
            if on_canvas and "BoxCollider" in kinds and abs(px) <= 360 and abs(py) <= 640:
                points.add((round(px), round(py)))
            walk(o.get("children", []), px, py, canvas)

    for name in ("level_12.json", "level_1.json", "pvp_1.json"):
        walk(json.loads((ROOT / "content" / "scenes" / name).read_text())["objects"], 0, 0, False)
    # The in-play buttons, the corner button and the case bar, laid out by code rather than the scene.
    points |= {(-210, -440), (-70, -440), (70, -440), (210, -440), (-290, 572), (-160, 572), (-45, 572),
               (-240, -300), (-80, -300), (80, -300), (240, -300), (0, -470)}
    return sorted(points)


class Game:
    """One game, made from its seed."""

    def __init__(self, seed, seconds, targets):
        rng = random.Random(seed)
        self.seed = seed
        self.profile = {"level": rng.randint(1, 40), "money": rng.randint(0, 2000),
                        "sound": rng.randint(0, 1), "vibro": rng.randint(0, 1)}
        for tool in (2, 3, 4, 5):
            self.profile[f"tool_{tool}"] = rng.randint(0, 1)
        self.duel = rng.random() < 0.25
        if self.duel:
            self.profile["levelPVP"] = rng.randint(1, 5)
        self.length = rng.uniform(*seconds)
        self.lines = []
        t = rng.uniform(0.5, 3)
        point = lambda: (rng.choice(targets) if rng.random() < AIMED
                         else (rng.uniform(-360, 360), rng.uniform(-640, 640)))
        while t < self.length:
            kind = rng.choices(["tap", "drag", "hold", "key"], [5, 3, 1, 1])[0]
            x, y = point()
            if kind == "tap":
                self.lines += [f"{t:.3f} down {x:.0f} {y:.0f}", f"{t + 0.08:.3f} up {x:.0f} {y:.0f}"]
                t += 0.1
            elif kind == "drag":
                ex, ey = point()
                steps = rng.randint(3, 20)
                self.lines.append(f"{t:.3f} down {x:.0f} {y:.0f}")
                for k in range(1, steps + 1):
                    f = k / steps
                    self.lines.append(f"{t + 0.03 * k:.3f} move {x + (ex - x) * f:.0f} {y + (ey - y) * f:.0f}")
                t += 0.03 * steps + 0.03
                self.lines.append(f"{t:.3f} up {ex:.0f} {ey:.0f}")
            elif kind == "hold":
                held = rng.uniform(0.3, 3)
                self.lines += [f"{t:.3f} down {x:.0f} {y:.0f}", f"{t + held:.3f} up {x:.0f} {y:.0f}"]
                t += held
            else:
                key = rng.choice(KEYS if rng.random() < 0.2 else KEYS[:2] + KEYS[3:])  # escape quits: rarely
                self.lines.append(f"{t:.3f} key {key}")
            t += rng.expovariate(1 / 0.6)

    def command(self, binary, script, profile):
        cmd = [binary, "--headless", "--seed", str(self.seed), "--frames", str(int(self.length * 60) + 60),
               "--stall-check", str(STALL_LIMIT), "--script", str(script), "--profile", str(profile)]
        return cmd + (["--duel"] if self.duel else [])

    def play(self, binary, work):
        """(what went wrong or None, its line)."""
        work.mkdir(parents=True, exist_ok=True)
        profile = work / "profile.db"
        for f in work.glob("profile.db*"):
            f.unlink()
        for key, value in self.profile.items():
            r = subprocess.run([binary, "profile", "set", key, "int", str(value), "--profile", str(profile)],
                               capture_output=True, text=True)
            if r.returncode != 0:
                return "set-up", r.stderr.strip()
        shutil.copyfile(profile, work / "start.db")
        script = work / "game.script"
        script.write_text(f"# monkey game {self.seed}: profile {self.profile}{' in a duel' if self.duel else ''}\n"
                          + "\n".join(self.lines) + "\n")
        r = subprocess.run(self.command(binary, script, profile), capture_output=True, text=True)
        last = (r.stderr.strip().splitlines() or [""])[-1]
        last = last.split("error: ", 1)[-1] if last.startswith("sketchmobile: error: ") else last
        if r.returncode == 3:
            return "stall", last
        if r.returncode < 0:
            return "crash", f"killed by signal {-r.returncode}: {last}"
        if r.returncode != 0:
            return "crash", f"exit {r.returncode}: {last}"
        fault = profile_fault(binary, profile)
        return ("profile", fault) if fault else (None, "")


def profile_fault(binary, profile):
    try:
        with sqlite3.connect(f"file:{profile}?mode=ro", uri=True) as db:
            result = db.execute("PRAGMA integrity_check").fetchone()[0]
        if result != "ok":
            return f"integrity check: {result}"
    except sqlite3.Error as e:
        return f"not a readable database: {e}"
    r = subprocess.run([binary, "profile", "dump", "--profile", str(profile)], capture_output=True, text=True)
    if r.returncode != 0:
        return "profile dump failed: " + r.stderr.strip()
    values = dict(line.split("\t")[::2] for line in r.stdout.splitlines() if line.count("\t") == 2)
    level = values.get("level", "1")
    if not level.lstrip("-").isdigit() or int(level) < 1:
        return f"level reads {level}"
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=str(ROOT / "build" / "release" / "src" / "app" / "sketchmobile"))
    ap.add_argument("--games", type=int, default=200)
    ap.add_argument("--first", type=int, default=1, help="the first game's seed; the others follow it")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--seconds", type=float, nargs=2, default=(10, 40), metavar=("MIN", "MAX"),
                    help="each game's length in game seconds, drawn between these")
    ap.add_argument("--replay", type=int, metavar="SEED", help="play this one game again and keep its files")
    ap.add_argument("--keep", help="where kept games go (default: build/monkey)")
    ap.add_argument("--quiet", action="store_true", help="print only the counts and the kept games")
    args = ap.parse_args()
    if not pathlib.Path(args.binary).is_file():
        ap.error(f"no binary at {args.binary}")
    if args.games < 1 or args.jobs < 1 or not 0 < args.seconds[0] <= args.seconds[1] <= 3000:
        ap.error("--games and --jobs take 1 or more, --seconds two lengths from 0 to 3000, the shorter first")
    keep = pathlib.Path(args.keep) if args.keep else ROOT / "build" / "monkey"
    targets = button_points()
    if args.replay is not None:
        game = Game(args.replay, args.seconds, targets)
        work = keep / f"game_{args.replay}"
        shutil.rmtree(work, ignore_errors=True)
        what, line = game.play(args.binary, work)
        print(f"game {args.replay}: {what or 'ok'} {line}".rstrip())
        print(f"files in {work}; the run: " + " ".join(game.command(args.binary, work / "game.script",
                                                                     work / "profile.db")))
        print(f"(the profile it started from is {work / 'start.db'})")
        return 1 if what else 0

    scratch = pathlib.Path(tempfile.mkdtemp(prefix="monkey_"))

    def one(seed):
        game = Game(seed, args.seconds, targets)
        work = scratch / f"game_{seed}"
        what, line = game.play(args.binary, work)
        if what:
            kept = keep / f"game_{seed}"
            shutil.rmtree(kept, ignore_errors=True)
            shutil.copytree(work, kept)
        shutil.rmtree(work, ignore_errors=True)
        return seed, what, line

    counts = {"ok": 0, "stall": 0, "crash": 0, "profile": 0, "set-up": 0}
    kept = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for seed, what, line in pool.map(one, range(args.first, args.first + args.games)):
                counts[what or "ok"] += 1
                if what:
                    kept.append((seed, what, line))
                    if not args.quiet:
                        print(f"game {seed}: {what}: {line}", flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{args.games} games: {counts['ok']} ok, {counts['stall']} stalls, {counts['crash']} crashes, "
          f"{counts['profile']} profiles failing their check" + (f", {counts['set-up']} not set up" if counts['set-up'] else ""))
    for seed, what, line in kept:
        print(f"  replay: tools/monkey.py --replay {seed} --seconds {args.seconds[0]:g} {args.seconds[1]:g}   ({what}: {line})")
    if kept:
        print(f"kept games in {keep}")
    return 1 if kept else 0


if __name__ == "__main__":
    sys.exit(main())
