"""The level table: every authored level, in play order, gathered from the level modules.

    tools/levelgen/table.py         print the table a designer reads: level, the family's win rate,
                                    features, cases, lesson
    tools/levelgen/table.py --check check every level's gadget hints (exit 1 naming each fault)

The family's win rate is read from tools/levelgen/fairness.json, which tools/level_fairness.py writes:
the share of its runs that a family of players' own cars wins ("-" for a level it has not played).

A level module holds `LEVELS = {number: dict(track=..., cases=[...], features="...", teaches="...")}`
and `solutions()`, the winning input scripts of its levels (see levelgen.solution).
"""
import json
import pathlib
import sys

if __name__ == "__main__":
    sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))

from levelgen import first_levels, levels_08_14, levels_15_22, levels_23_30, tutorial  # noqa: E402

MODULES = [first_levels, levels_08_14, levels_15_22, levels_23_30]

LEVELS = {}
for _module in MODULES:
    for _n, _level in _module.LEVELS.items():
        if _n in LEVELS:
            raise SystemExit(f"table.py: level {_n} is authored twice")
        LEVELS[_n] = _level
# While levels are being authored a gap is filled with a copy of the first level, so the numbering
# the game relies on holds (and the draw past the last level needs at least eleven).
PLACEHOLDERS = [n for n in range(1, max(max(LEVELS), 11) + 1) if n not in LEVELS]
for _n in PLACEHOLDERS:
    LEVELS[_n] = dict(first_levels.LEVELS[1], features="(placeholder: a copy of level 1)", teaches="")
LEVELS = dict(sorted(LEVELS.items()))


FAIRNESS = pathlib.Path(__file__).resolve().parent / "fairness.json"


def family_rates(path=FAIRNESS):
    """{level: "won/runs pct"} from the fairness tool's results, empty when there are none."""
    try:
        levels = json.loads(path.read_text()).get("levels", {})
    except (OSError, ValueError):
        return {}
    out = {}
    for n, r in levels.items():
        if isinstance(r, dict) and r.get("runs"):
            out[int(n)] = f"{100 * r['won'] / r['runs']:3.0f}%"
    return out


def cases_text(cases):
    return ", ".join(f"{amount} {kind}" + (f" ({direction})" if direction else "")
                     for kind, direction, amount in cases if kind and amount)


# Where the car's centre stands when it is dropped on the road, and how far ahead of the centre it
# must stop short of an obstacle's x: its nose (half the drawing area, 2.75), its braking (0.6 at a
# brisk 5 units a second) and half a crate.
CAR_START_X = 0
CAR_REACH = 3.85


def hint_faults(n, hint_objects, things, pits):
    """Level n's faults: a gadget's first hint that stops the car too late for the first obstacle
    needing the gadget (the button stays hidden until that hint, so the car would stop at the obstacle
    for good), or one standing behind the car's start. A later hint of the same gadget (the lesson's
    "switch it off") comes with the button already shown, and stands where the lesson needs it."""
    faults = []
    number_kind = {v: k for k, v in tutorial.KIND_NUMBER.items()}
    seen = set()
    for o in sorted(hint_objects, key=lambda o: o.get("position", [0])[0]):
        for b in o.get("behaviours", []):
            if b.get("$type") != "HardHint" or not b.get("stopTime"):
                continue
            kind, x = number_kind[b["type"]], o["position"][0]
            if kind in seen:
                continue
            seen.add(kind)
            ahead = tutorial.obstacles_needing(kind, things, pits)
            if not ahead:
                faults.append(f"level {n}: the {kind} hint at x {x:g} has no obstacle that needs the {kind}")
            elif x + CAR_REACH > ahead[0]:
                faults.append(f"level {n}: the {kind} hint at x {x:g} stops the car past the first obstacle "
                              f"that needs the {kind}, at x {ahead[0]:g}")
            elif x <= CAR_START_X:
                faults.append(f"level {n}: the {kind} hint at x {x:g} stands behind the car's start")
    return faults


def check(levels=None):
    """Every level's faults (see hint_faults), built as make_levels.py builds the levels."""
    from make_levels import Road  # the generator reads this table: imported here, not at the top
    levels = LEVELS if levels is None else levels
    first = tutorial.first_levels_of(levels)
    faults = []
    for n, level in levels.items():
        road = Road()
        road.stretch(2, border_first=True)
        things = level["track"](road)
        faults += hint_faults(n, tutorial.hints(n, level["cases"], first, things, road.pits, level.get("second_hint")),
                              things, road.pits)
    return faults


def main():
    if sys.argv[1:] == ["--check"]:
        faults = check()
        for f in faults:
            print(f"table.py: {f}", file=sys.stderr)
        sys.exit(1 if faults else 0)
    if PLACEHOLDERS:
        print(f"table.py: levels {PLACEHOLDERS} are not authored yet", file=sys.stderr)
    rates = family_rates()
    print(f"{'level':>5}  {'family':>6}  {'track':<24} {'cases':<34} {'features':<48} teaches")
    for n, level in LEVELS.items():
        print(f"{n:>5}  {rates.get(n, '-'):>6}  {level['track'].__name__:<24} {cases_text(level['cases']):<34} "
              f"{level.get('features', ''):<48} {level.get('teaches', '')}")


if __name__ == "__main__":
    main()
