#!/usr/bin/env python3
"""Plays every level with a family of players' own cars through the real binary and prints how fair it is.

    tools/level_fairness.py [--levels 1-30] [--seeds 1-5] [--jobs N] [--no-windows] [--upgrades]
                            [--results FILE] [--binary PATH]

The family is twelve freehand bodies of the kinds a new player draws (a car outline, a boat, a plank,
a wedge, an arch, a box, a bean, a short box, a tall box, a hook, a zig-zag, a low slab), each with two
wheels under its ends and the driver on top. Every gadget the level offers goes where a player puts
it: a forward firework on the tail, the umbrella on top, the propeller on top a little behind the
middle, a forward glove on the nose, a downward glove under the middle; the driver sits on top,
moved aside from a gadget there.

The moments of the presses are a player's, taken from the level's stored solution
(tests/levels/level_<n>.script): the wheels go on as soon as the car stands on the road (or when the
solution waits, as long as it waits), and each gadget press (or run of glove punches) comes at the
solution's time after the wheels went on, early or late by 0.2 s. On a level whose road holds a
gadget's hint, the hinted press instead comes 0.4, 0.8 or 1.5 s after the hint showed (the game logs
"hint shown at T s"; a first run without the press finds T), and the presses after it move with it.

Per level it prints:
  family      the share of the family's runs that win: 12 bodies x the seeds x 3 moments
  untouched   gadget levels: runs won with the gadgets on the car but never pressed (12 x seeds)
  windows     per press, in press order, the width of its winning window in ms: the press alone
              moved from -1.0 to +1.0 s around its moment in 0.1 s steps, on seed 1; the median over
              the bodies that win somewhere and, in brackets, the narrowest. ">" marks a window that
              runs past the tried range. A hinted press is moved from 0.1 to 2.0 s after the hint.
  finish      the median time from the start press to the finish of the winning runs, in seconds

--upgrades also plays levels 1-12 with each wheel level 1-5 (the profile's "tool_1") and lists every
body and seed that wins with wheel level n and loses with n + 1. A faster car comes to each place
sooner, so its presses come sooner by as much as the family drives levels 1 and 2 faster with it.

A run is won when the game logs "finish reached" before any lose panel. The results go to
tools/levelgen/fairness.json (or --results), which tools/levelgen/table.py prints beside each level.
Exit status: 0 done; 2 a bad command line or a missing binary or solution.
"""
import argparse
import concurrent.futures
import json
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
from levelgen.solution import BUTTONS, CASES, build  # noqa: E402
from levelgen.table import LEVELS  # noqa: E402

FINISH = re.compile(r"finish reached at ([0-9.]+) s")
DRIVE = re.compile(r"drive started at ([0-9.]+) s")
HINT = re.compile(r"hint shown at ([0-9.]+) s")
LOST = re.compile(r"(lose|skip) panel after failure")
MOMENTS = (-0.2, 0.0, 0.2)
HINT_REACTIONS = (0.4, 0.8, 1.5)
WINDOW = [round(0.1 * k, 1) for k in range(-10, 11)]
HINT_WINDOW = [round(0.1 * k, 1) for k in range(1, 21)]
START_Y, BUTTON_Y, CASE_Y = -470, -440, -300


def _closed(points):
    return points + [points[0]]


def _ellipse(cx, cy, rx, ry, n=16):
    import math
    return _closed([(round(cx + rx * math.cos(2 * math.pi * k / n)), round(cy + ry * math.sin(2 * math.pi * k / n)))
                    for k in range(n)])


def _box(x0, y0, x1, y1):
    return _closed([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


# The family: name -> strokes (point lists in drawing units, z across and y up). Drawn as a player
# would, not fitted to any road.
FAMILY = {
    "car": [_closed([(-200, -80), (200, -80), (200, -20), (110, -20), (60, 40), (-80, 40), (-130, -20),
                     (-200, -20)])],
    "boat": [[(-220, -20), (-160, -80), (160, -80), (220, -20)]],
    "plank": [[(-210, -60), (210, -60)]],
    "wedge": [_closed([(-200, -80), (200, -80), (-200, 20)])],
    "arch": [[(-220, -70), (-120, 0), (0, 20), (120, 0), (220, -70)]],
    "box": [_box(-150, -80, 150, 20)],
    "bean": [_ellipse(0, -40, 190, 50)],
    "short box": [_box(-90, -80, 90, -10)],
    "tall box": [_box(-100, -90, 100, 50)],
    "hook": [[(-200, -70), (180, -70), (180, 20), (100, 20)]],
    "zig-zag": [[(-220, -60), (-150, -20), (-80, -60), (-10, -20), (60, -60), (130, -20), (200, -60)]],
    "low slab": [_box(-230, -90, 230, -60)],
}


def _along(strokes):
    """Points every few units along the strokes."""
    out = []
    for points in strokes:
        for a, b in zip(points, points[1:]):
            n = max(1, int(max(abs(b[0] - a[0]), abs(b[1] - a[1])) / 5))
            out += [(a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n) for i in range(n + 1)]
    return out


def layout(strokes, kinds):
    """Where a player puts the wheels, each gadget (by case kind and direction) and the driver."""
    pts = _along(strokes)
    x0, x1 = min(p[0] for p in pts), max(p[0] for p in pts)
    cx = (x0 + x1) / 2

    def top(x):
        return max(p[1] for p in pts if abs(p[0] - x) <= max(25, min(abs(q[0] - x) for q in pts)))

    def bottom(x):
        return min(p[1] for p in pts if abs(p[0] - x) <= max(25, min(abs(q[0] - x) for q in pts)))

    wheels = [(round(x), round(bottom(x) - 15)) for x in (x0 + 30, x1 - 30)]
    gadgets, on_top = [], False
    for kind, direction in kinds:
        if kind == "firework":
            x = x0 + 40
            gadgets.append((round(x), round(top(x) + 20)))
        elif kind == "umbrella":
            gadgets.append((round(cx), round(min(top(cx) + 40, 125))))
            on_top = True
        elif kind == "propeller":
            gadgets.append((round(cx - 20), round(min(top(cx - 20) + 20, 125))))
            on_top = True
        elif kind == "glove" and direction == "down":
            gadgets.append((round(cx), round(bottom(cx) - 30)))
        elif kind == "glove":
            gadgets.append((round(x1 + 10), round((top(x1) + bottom(x1)) / 2)))
        else:
            gadgets.append((round(cx), round(top(cx) + 20)))
    dx = cx + (x1 - x0) * 0.3 if on_top else cx
    driver = (round(dx), round(min(top(dx) + 70, 125)))
    return wheels, gadgets, driver


def _moves(a, b, _points):
    return max(2, int(max(abs(b[0] - a[0]), abs(b[1] - a[1])) / 12))


class Plan:
    """What the stored solution of a level does, as moments a player can copy: when drawing starts, how
    long after the start press the wheels go on, and the presses after that (groups of taps of one
    button, in seconds after the wheels went on), each by gadget kind."""

    def __init__(self, level, path):
        self.level = level
        self.cases = LEVELS[level]["cases"]
        self.gadget_cases = [i for i, (k, _, a) in enumerate(self.cases) if k not in ("", "wheel", "ragdoll") and a]
        lines = [ln.split() for ln in path.read_text().splitlines() if ln and not ln.startswith("#")]
        self.draw_at = float(lines[0][0])
        downs = [(float(ln[0]), float(ln[2]), float(ln[3])) for ln in lines if ln[1] == "down"]
        start = next(t for t, x, y in downs if (x, y) == (0, START_Y))
        placed = sorted({CASES.index(c) for c in ((x, y) for _, x, y in downs if y == CASE_Y) if c in CASES}
                        & set(self.gadget_cases))
        taps = [(t, [bx for bx, _ in BUTTONS].index(x)) for t, x, y in downs if t > start and y == BUTTON_Y]
        # The moment the presses count from, as levelgen.solution.build does: just after the wheels' tap.
        wheels_on = taps[0][0] + 0.3
        self.wait = max(0.0, round(wheels_on - start - 0.9, 2))
        # Button i (i >= 1) belongs to the i-th placed gadget case.
        self.presses = []  # [case index, [times after the wheels]]
        for t, b in taps[1:]:
            case = placed[b - 1] if 1 <= b <= len(placed) else None
            when = round(t - wheels_on, 2)
            # A run of glove punches is one press: the player keeps tapping.
            gap = 0.65 if case is not None and self.cases[case][0] == "glove" else 0.35
            if self.presses and self.presses[-1][0] == case and when - self.presses[-1][1][-1] <= gap:
                self.presses[-1][1].append(when)
            else:
                self.presses.append([case, [when]])
        self.hinted = hinted_case(level, self.cases)

    def kinds(self):
        return [(self.cases[i][0], self.cases[i][1]) for i in self.gadget_cases]


def hinted_case(level, cases):
    """The case whose gadget this level's road hints (its first level), or None."""
    first = {}
    for n in sorted(LEVELS):
        for kind, _, _ in LEVELS[n]["cases"]:
            first.setdefault(kind, n)
    for i, (kind, _, amount) in enumerate(cases):
        if amount and kind not in ("", "wheel", "ragdoll") and first.get(kind) == level:
            return i
    return None


def script_for(plan, body, presses, wait=None):
    """The input script of one body playing `presses` ([(case, [times after the wheels])])."""
    wheels, gadgets, driver = layout(FAMILY[body], plan.kinds())
    placed = [(case, at) for case, at in zip(plan.gadget_cases, gadgets)]
    button = {case: k + 1 for k, case in enumerate(plan.gadget_cases)}
    driver_case = next((i for i, c in enumerate(plan.cases) if c[0] == "ragdoll"), None)
    if driver_case is None:
        used = [i for i, c in enumerate(plan.cases) if c[0] and c[2]]
        driver_case = max(used) + 1
    taps = sorted((when, button[case]) for case, times in presses for when in times if case in button)
    s = build(FAMILY[body], _moves, wheels, placed, (driver_case, driver), [(b, t) for t, b in taps],
              start=plan.draw_at, wait=plan.wait if wait is None else wait)
    return s


class Runner:
    def __init__(self, binary, jobs, extra=()):
        self.binary, self.pool = binary, concurrent.futures.ThreadPoolExecutor(max_workers=jobs)
        self.extra = list(extra)

    def run(self, level, script, seed, frames, profile_keys=()):
        with tempfile.TemporaryDirectory(prefix="fairness_") as tmp:
            profile = str(pathlib.Path(tmp) / "p.db")
            path = pathlib.Path(tmp) / "run.script"
            path.write_text("\n".join(script.lines) + "\n")
            for key, value in (("level", level), *profile_keys):
                subprocess.run([self.binary, "profile", "set", key, "int", str(value), "--profile", profile],
                               capture_output=True, check=False)
            # A lost run ends at its lose panel, a won one just after the finish.
            proc = subprocess.Popen([self.binary, "--headless", "--seed", str(seed), "--frames", str(frames),
                                     "--script", str(path), "--profile", profile, "--verbose",
                                     "--quit-after-win", "0.1", *self.extra],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            out = {"won": False, "hint": None, "hints": [], "drive": None}
            start = None
            for line in proc.stderr:
                if LOST.search(line):
                    break
                if (m := DRIVE.search(line)) and start is None:
                    start = float(m.group(1))
                if m := HINT.search(line):
                    out["hints"].append(float(m.group(1)))
                    out["hint"] = out["hint"] or float(m.group(1))
                if m := FINISH.search(line):
                    out["won"] = True
                    out["drive"] = float(m.group(1)) - start if start is not None else None
                    break
            proc.kill()
            proc.stderr.close()
            proc.wait()
        return out

    def map(self, jobs):
        """Runs each job: a tuple of run()'s arguments, or a callable that runs its own."""
        return list(self.pool.map(lambda j: j() if callable(j) else self.run(*j), jobs))

    def follow_hints(self, plan, body, seed, reaction, profile_keys=()):
        """A run that presses the hinted gadget's button `reaction` s after each of its hints shows
        (a first run finds the first hint, each later run the next), with the solution's presses of
        the other gadgets; the last run's result. A glove lesson keeps punching as the solution does,
        from the hint on."""
        presses = [[c, list(t)] for c, t in plan.presses if c != plan.hinted]
        keep = plan.cases[plan.hinted][0] == "glove"
        later = [[c, list(t)] for c, t in plan.presses[first_index(plan, plan.hinted):] if c == plan.hinted]
        wheels_on = wheels_on_time(plan, body)
        pressed = []
        for _ in range(6):
            run_presses = presses + [[plan.hinted, [round(t, 2)]] for t in pressed]
            if keep and pressed:
                d = pressed[0] - later[0][1][0]
                run_presses = presses + [[plan.hinted, [round(t + d, 2) for t in times]] for _, times in later]
            s = script_for(plan, body, run_presses)
            r = self.run(plan.level, s, seed, frames_for(plan, run_presses), profile_keys)
            new = [h for h in r["hints"] if h - wheels_on > (pressed[-1] if pressed else -1e9) + 0.05]
            if not new or r["won"] or keep and pressed:
                r["presses"] = len(pressed)
                return r
            pressed.append(round(new[0] + reaction - wheels_on, 2))
        return r


def frames_for(plan, presses):
    """Frames enough for the drive after the last press (a car that hangs somewhere ends there)."""
    last = max([t for _, times in presses for t in times] or [0])
    return int((plan.draw_at + 10 + plan.wait + last + 15) * 60)


def presses_at(plan, shift=0.0, move=None):
    """The solution's presses, every one moved by `shift` and press `move` = (index, dt) moved alone."""
    return [[case, [round(t + shift + (move[1] if move and move[0] == i else 0.0), 2) for t in times]]
            for i, (case, times) in enumerate(plan.presses)]


_wheels_on_cache = {}


def wheels_on_time(plan, body):
    key = (plan.level, body)
    if key not in _wheels_on_cache:
        s = script_for(plan, body, [])
        _wheels_on_cache[key] = float(s.lines[-2].split()[0]) + 0.3
    return _wheels_on_cache[key]


def median(values):
    return statistics.median(values) if values else None


def window_width(wins, offsets):
    """The longest run of consecutive winning offsets, in ms, and whether it touches the tried range's end."""
    best, run, edge, best_edge = 0, 0, False, False
    for k, won in enumerate(wins):
        if won:
            run += 1
            edge = edge or k == 0
            if run > best:
                best, best_edge = run, edge or k == len(wins) - 1
        else:
            run, edge = 0, False
    step = offsets[1] - offsets[0]
    return round(best * step * 1000), best_edge


def _runs(runner, plan, body, seed, shift=0.0, move=None, reaction=HINT_REACTIONS[0], profile_keys=()):
    """One run of the family at a player's moment, as a job for Runner.map."""
    if plan.hinted is not None:
        return lambda: runner.follow_hints(plan, body, seed, reaction, profile_keys)
    p = presses_at(plan, shift, move)
    return (plan.level, script_for(plan, body, p), seed, frames_for(plan, p), profile_keys)


def level_report(runner, plan, seeds, windows):
    bodies = list(FAMILY)
    moments = HINT_REACTIONS if plan.hinted is not None else MOMENTS if plan.presses else (0.0,)
    keys, jobs = [], []
    for body in bodies:
        for seed in seeds:
            for m in moments:
                keys.append((body, seed))
                jobs.append(_runs(runner, plan, body, seed, shift=m, reaction=m))
    rows = list(zip(keys, runner.map(jobs)))
    by_body = {}
    for (body, _), r in rows:
        by_body.setdefault(body, []).append(r["won"])
    report = {"level": plan.level, "runs": len(rows), "won": sum(1 for _, r in rows if r["won"]),
              "finish": median([r["drive"] for _, r in rows if r["won"] and r["drive"] is not None]),
              "bodies": {b: f"{sum(w)}/{len(w)}" for b, w in by_body.items()}}
    if plan.hinted is not None:
        report["hinted"] = plan.cases[plan.hinted][0]
    if plan.gadget_cases:
        untouched = runner.map([(plan.level, script_for(plan, b, []), s, frames_for(plan, [])) for b in bodies
                                for s in seeds])
        report["untouched"] = sum(1 for r in untouched if r["won"])
        report["untouched_runs"] = len(untouched)
    if windows and plan.presses:
        report["windows"] = []
        if plan.hinted is not None:
            groups = [(None, HINT_WINDOW, plan.cases[plan.hinted][0])]
            groups += [(i, WINDOW, plan.cases[c][0]) for i, (c, _) in enumerate(plan.presses) if c != plan.hinted]
        else:
            groups = [(i, WINDOW, plan.cases[c][0] if c is not None else "?") for i, (c, _) in enumerate(plan.presses)]
        for index, offsets, kind in groups:
            jobs = [_runs(runner, plan, body, 1, move=(index, dt), reaction=dt if index is None else HINT_REACTIONS[0])
                    for body in bodies for dt in offsets]
            res = iter(runner.map(jobs))
            wins = {body: [next(res)["won"] for _ in offsets] for body in bodies}
            widths = [window_width(w, offsets) for w in wins.values() if any(w)]
            report["windows"].append({"kind": kind, "hinted": index is None,
                                      "median_ms": median([w for w, _ in widths]),
                                      "min_ms": min([w for w, _ in widths]) if widths else None,
                                      "open": any(e for _, e in widths), "bodies": len(widths)})
    return report


def first_index(plan, case):
    return next(i for i, (c, _) in enumerate(plan.presses) if c == case)


def pace(runner, bodies, seeds):
    """{wheel level: how long the family takes to drive levels 1 and 2 with it, against the basic
    wheel} (the median over bodies, seeds and the two levels): a faster car comes to each place
    sooner, so a player presses sooner."""
    ratios = {w: [] for w in range(1, 6)}
    for level in (1, 2):
        plan = Plan(level, ROOT / f"tests/levels/level_{level}.script")
        keys = [(wheel, body, seed) for wheel in range(1, 6) for body in bodies for seed in seeds]
        res = runner.map([_runs(runner, plan, body, seed, profile_keys=(("tool_1", wheel),))
                          for wheel, body, seed in keys])
        drive = {k: r["drive"] for k, r in zip(keys, res) if r["won"] and r["drive"]}
        for (wheel, body, seed), t in drive.items():
            if (1, body, seed) in drive:
                ratios[wheel].append(t / drive[(1, body, seed)])
    return {w: statistics.median(r) if r else 1.0 for w, r in ratios.items()}


def upgrade_report(runner, plans, seeds):
    """Levels up to 12 with each wheel level: a body that wins with wheel level n should win with n + 1.
    The presses come as much sooner as the faster car comes to their places (see pace)."""
    out = []
    paces = pace(runner, list(FAMILY), seeds[:2])
    for plan in plans:
        if plan.level > 12:
            continue
        keys = [(wheel, body, seed) for wheel in range(1, 6) for body in FAMILY for seed in seeds]
        jobs = []
        for wheel, body, seed in keys:
            k = paces[wheel]
            if plan.hinted is not None:
                jobs.append(_runs(runner, plan, body, seed, profile_keys=(("tool_1", wheel),)))
            else:
                p = [[case, [round(t * k, 2) for t in times]] for case, times in plan.presses]
                jobs.append((plan.level, script_for(plan, body, p), seed, frames_for(plan, p), (("tool_1", wheel),)))
        won = {k: r["won"] for k, r in zip(keys, runner.map(jobs))}
        for (wheel, body, seed), w in won.items():
            if w and wheel < 5 and won.get((wheel + 1, body, seed)) is False:
                out.append({"level": plan.level, "body": body, "seed": seed, "from": wheel})
        for wheel in range(1, 6):
            out.append({"level": plan.level, "wheel": wheel,
                        "won": sum(1 for (wl, _, _), w in won.items() if wl == wheel and w),
                        "runs": sum(1 for (wl, _, _) in won if wl == wheel)})
    return out


def span(text, parser, what):
    out = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        try:
            out += list(range(int(a), int(b or a) + 1))
        except ValueError:
            parser.error(f"{what}: expected numbers and ranges like 1-5,8")
    return out


def fmt_windows(ws):
    parts = []
    for w in ws:
        if w["median_ms"] is None:
            parts.append(f"{w['kind']}: none")
        else:
            parts.append(f"{w['kind']}{'@hint' if w['hinted'] else ''}: {'>' if w['open'] else ''}"
                         f"{w['median_ms']:.0f} ({w['min_ms']})")
    return ", ".join(parts)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Play every level with a family of players' own cars through the "
                                     "real binary and print the win rates, the press windows and the finish times.")
    parser.add_argument("--levels", default=f"1-{max(LEVELS)}", help="levels to play, e.g. 1-7,10 (default all)")
    parser.add_argument("--seeds", default="1-5", help="seeds (default 1-5)")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2),
                        help="runs at once (default: half the cores)")
    parser.add_argument("--no-windows", action="store_true", help="skip the press windows (a quicker sweep)")
    parser.add_argument("--upgrades", action="store_true", help="also check wheel levels 1-5 on levels 1-12")
    parser.add_argument("--detail", action="store_true", help="also print each body's wins")
    parser.add_argument("--bodies", help="only these family bodies, comma-separated (a quick look)")
    parser.add_argument("--results", type=pathlib.Path,
                        help="where the results go (default tools/levelgen/fairness.json, where a run's levels "
                        "replace their earlier results; a run of some --bodies only writes none unless named; "
                        "'-' writes none)")
    parser.add_argument("--binary", default=str(ROOT / "build/release/src/app/sketchmobile"),
                        help="the game's binary (default: build/release/src/app/sketchmobile)")
    parser.add_argument("--content", help="the game's content folder (default: the checkout's)")
    args = parser.parse_args(argv)
    levels, seeds = span(args.levels, parser, "--levels"), span(args.seeds, parser, "--seeds")
    if args.jobs < 1:
        parser.error("--jobs takes a positive number")
    if not pathlib.Path(args.binary).is_file():
        parser.error(f"no game binary at {args.binary} (build it, or name it with --binary)")
    if args.bodies:
        keep = [b.strip() for b in args.bodies.split(",")]
        if unknown := [b for b in keep if b not in FAMILY]:
            parser.error(f"--bodies: no body {', '.join(unknown)} (there are {', '.join(FAMILY)})")
        for b in list(FAMILY):
            if b not in keep:
                del FAMILY[b]
    plans = []
    for n in levels:
        path = ROOT / "tests/levels" / f"level_{n}.script"
        if n not in LEVELS or not path.is_file():
            parser.error(f"level {n}: no level or no stored solution {path}")
        plans.append(Plan(n, path))
    runner = Runner(args.binary, args.jobs, ["--content", args.content] if args.content else [])
    reports = []
    print(f"{'level':>5}  {'family':>12}  {'untouched':>9}  {'finish s':>8}  windows ms: median (narrowest)")
    for plan in plans:
        r = level_report(runner, plan, seeds, not args.no_windows)
        reports.append(r)
        untouched = f"{r['untouched']}/{r['untouched_runs']}" if "untouched" in r else "-"
        finish = f"{r['finish']:.2f}" if r["finish"] is not None else "-"
        print(f"{r['level']:>5}  {r['won']:>4}/{r['runs']:<3} {100 * r['won'] / r['runs']:3.0f}%  {untouched:>9}  "
              f"{finish:>8}  {fmt_windows(r.get('windows', []))}", flush=True)
        if args.detail:
            print("       " + ", ".join(f"{b} {w}" for b, w in r["bodies"].items()), flush=True)
    doc = {"seeds": seeds, "bodies": list(FAMILY), "levels": {str(r["level"]): r for r in reports}}
    if args.upgrades:
        ups = upgrade_report(runner, plans, seeds)
        doc["upgrades"] = ups
        print("\nwheel upgrades (levels 1-12): wins per wheel level")
        for u in ups:
            if "wheel" in u:
                print(f"  level {u['level']:>2} wheel {u['wheel']}: {u['won']}/{u['runs']}")
        bad = [u for u in ups if "from" in u]
        print(f"  {len(bad)} body and seed wins lost by an upgrade" + (":" if bad else ""))
        for u in bad:
            print(f"    level {u['level']} {u['body']} seed {u['seed']}: wins with wheel {u['from']}, "
                  f"loses with {u['from'] + 1}")
    if args.results is None and not args.bodies:
        args.results = ROOT / "tools/levelgen/fairness.json"
    if args.results is not None and str(args.results) != "-":
        old = {}
        if args.results.is_file():
            try:
                old = json.loads(args.results.read_text())
            except ValueError:
                old = {}
        # Each level keeps the seeds it was played on.
        for r in doc["levels"].values():
            r["seeds"] = seeds
        merged = {k: dict(v, seeds=v.get("seeds", old.get("seeds"))) for k, v in old.get("levels", {}).items()}
        merged.update(doc["levels"])
        doc["levels"] = dict(sorted(merged.items(), key=lambda kv: int(kv[0])))
        if "upgrades" not in doc and "upgrades" in old:
            doc["upgrades"] = old["upgrades"]
        args.results.write_text(json.dumps(doc, indent=1) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
