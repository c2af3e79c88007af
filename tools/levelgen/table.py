"""The level table: every authored level, in play order, gathered from the level modules.

    tools/levelgen/table.py         print the table a designer reads: level, the family's win rate,
                                    features, cases, lesson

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

from levelgen import first_levels, levels_08_14, levels_15_22, levels_23_30  # noqa: E402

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


def main():
    if PLACEHOLDERS:
        print(f"table.py: levels {PLACEHOLDERS} are not authored yet", file=sys.stderr)
    rates = family_rates()
    print(f"{'level':>5}  {'family':>6}  {'track':<24} {'cases':<34} {'features':<48} teaches")
    for n, level in LEVELS.items():
        print(f"{n:>5}  {rates.get(n, '-'):>6}  {level['track'].__name__:<24} {cases_text(level['cases']):<34} "
              f"{level.get('features', ''):<48} {level.get('teaches', '')}")


if __name__ == "__main__":
    main()
