#!/usr/bin/env python3
"""Writes the solution input scripts tests/levels/<name>.script of every level module, the duels', and
the lesson retry of tests/hints.

    tools/make_solutions.py
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from levelgen.solution import Script, CASE_WHEEL, START  # noqa: E402,F401  (duel_solutions uses them)
from levelgen.table import MODULES  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent


def all_solutions():
    out = {}
    for module in MODULES:
        out.update(module.solutions())
    return out


def main():
    from levelgen import duel_solutions

    for name, (comment, script) in all_solutions().items():
        path = ROOT / "tests" / "levels" / f"{name}.script"
        path.write_text(f"# {comment}\n" + "\n".join(script.lines) + "\n")
    duel_solutions.write_all(ROOT)
    from levelgen import first_levels

    retry = first_levels.retry_script()
    (ROOT / "tests" / "hints").mkdir(exist_ok=True)
    (ROOT / "tests" / "hints" / "level_4_retry.script").write_text(
        "# Level 4 lost at the first try, then restarted from the lose panel: the hint stops the car again.\n"
        + "\n".join(retry.lines) + "\n")


if __name__ == "__main__":
    main()
