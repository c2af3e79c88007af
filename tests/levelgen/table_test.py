#!/usr/bin/env python3
"""The level table's hint check: a gadget's first hint must stop the car before the first obstacle
that needs the gadget, else the gadget's button stays hidden while the car stands at the obstacle."""
import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))

from levelgen import table, tutorial  # noqa: E402


def hint(kind, x):
    return {"name": f"hint_{kind}", "position": [x, 0, 4],
            "behaviours": [{"$type": "HardHint", "type": tutorial.KIND_NUMBER[kind], "stopTime": True}]}


class HintCheck(unittest.TestCase):
    def test_faults_of_small_roads(self):
        cases = [
            # what, hint, things, pits, the fault's words ("" for none)
            ("a glove hint past the first crate wall", hint("glove", 12), {"walls": [5, 18]}, [], "x 5"),
            ("a glove hint before it", hint("glove", 0.5), {"walls": [5, 18]}, [], ""),
            ("a glove hint behind the car's start", hint("glove", -1), {"walls": [4]}, [], "behind"),
            ("a firework hint before the long pit", hint("firework", 12), {}, [(20, 11)], ""),
            ("a firework hint past it", hint("firework", 18), {}, [(20, 11)], "x 20"),
            ("a short pit needs no firework", hint("firework", 12), {}, [(10, 3)], "no obstacle"),
        ]
        for what, h, things, pits, words in cases:
            with self.subTest(what):
                faults = table.hint_faults(7, [h], things, pits)
                if words:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(words, faults[0])
                    self.assertIn("level 7", faults[0])
                else:
                    self.assertEqual(faults, [])

    def test_hints_are_placed_before_their_obstacles(self):
        # The placement rule itself on level 7's road, where the first wall comes before x 12.
        self.assertLess(tutorial.hint_x("glove", {"walls": [5, 18]}, []) + table.CAR_REACH, 5 + 1e-9)
        self.assertEqual(tutorial.hint_x("firework", {}, [(20, 11)]), tutorial.HINT_X)

    def test_every_authored_level_passes(self):
        self.assertEqual(table.check(), [])


if __name__ == "__main__":
    unittest.main()
