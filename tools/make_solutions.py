#!/usr/bin/env python3
"""Writes the solution input scripts tests/levels/<name>.script of every level module, and the duels'.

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


if __name__ == "__main__":
    main()
