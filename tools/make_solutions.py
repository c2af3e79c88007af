#!/usr/bin/env python3
"""Writes the solution input scripts tests/levels/level_<n>.script: draw a body, put two wheels and the
driver on it, press start and switch the wheels on. Positions are in canvas units (720 x 1280, origin at
the centre, y up), times in game seconds since launch.

    tools/make_solutions.py
"""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Where things are on the drawing screen (see content/templates/case_bar.json and start_button.json).
CASE_WHEEL = (-240, -300)
CASE_DRIVER = (-80, -300)
START = (0, -470)
WHEEL_BUTTON = (-210, -440)


class Script:
    def __init__(self, t):
        self.t, self.lines = t, []

    def at(self, dt, text):
        self.t += dt
        self.lines.append(f"{self.t:.2f} {text}")

    def stroke(self, a, b, steps=40):
        self.at(0, f"down {a[0]} {a[1]}")
        for i in range(1, steps + 1):
            x = a[0] + (b[0] - a[0]) * i / steps
            y = a[1] + (b[1] - a[1]) * i / steps
            self.at(0.02, f"move {x:.1f} {y:.1f}")
        self.at(0.05, f"up {b[0]} {b[1]}")
        self.t += 0.2

    def tap(self, p):
        self.at(0, f"down {p[0]} {p[1]}")
        self.at(0.1, f"up {p[0]} {p[1]}")
        self.t += 0.2


def solution(shots=None, start=2.6):
    # Level 1 is drawing from about 2.1 s; later levels first preview the track for a few seconds.
    s = Script(start)
    s.stroke((-220, -60), (220, -60))
    s.stroke(CASE_WHEEL, (-190, -75), steps=15)
    s.stroke(CASE_WHEEL, (190, -75), steps=15)
    s.stroke(CASE_DRIVER, (0, 10), steps=15)
    if shots:
        s.at(0.1, f"shot {shots}_draw.png")
    s.tap(START)
    s.t += 0.3
    s.tap(WHEEL_BUTTON)
    if shots:
        s.at(2.0, f"shot {shots}_drive.png")
    return s


# The gadget levels: where the gadget goes on the body, and when its in-play button (the second one,
# after the wheels') is pressed, in seconds after the wheels are switched on. Each of these levels is
# its gadget's first, so the road's hint holds the car at x 12 until that button is pressed.
CASE_GADGET = (-80, -300)
GADGET_BUTTON = (-70, -440)
GADGET_LEVELS = {
    4: {"what": "a firework on the tail, fired at the hint before the long pit", "at": (-150, -20), "taps": [2.2]},
    # The umbrella starts open: the hint's press closes it, the next opens it again for the glide, the
    # last closes it above the far side.
    5: {"what": "the umbrella on the nose, opened again at the hint and closed above the far side",
        "at": (150, -40), "taps": [4.3, 4.7, 7.5]},
    # The propeller near the middle lifts the car level; the driver sits in front of it.
    6: {"what": "the propeller in the middle, on before the pit and off above the high side",
        "at": (-20, -40), "driver": (120, 10), "taps": [0.6, 2.7]},
}
CASE_DRIVER_AFTER_GADGET = (80, -300)


def gadget_solution(n, shots=None, start=8.0):
    g = GADGET_LEVELS[n]
    s = Script(start)
    s.stroke((-220, -60), (220, -60))
    s.stroke(CASE_WHEEL, (-190, -75), steps=15)
    s.stroke(CASE_WHEEL, (190, -75), steps=15)
    s.stroke(CASE_GADGET, g["at"], steps=15)
    s.stroke(CASE_DRIVER_AFTER_GADGET, g.get("driver", (0, 10)), steps=15)
    if shots:
        s.at(0.1, f"shot {shots}_draw.png")
    s.tap(START)
    s.t += 0.3
    s.tap(WHEEL_BUTTON)
    on = s.t
    for when in g["taps"]:
        s.t = max(s.t, on + when)
        s.tap(GADGET_BUTTON)
        if shots:
            s.at(0.4, f"shot {shots}_tap_{len(s.lines)}.png")
    return s


def main():
    from levelgen import duel_solutions  # it builds on this module's Script

    for n in (1, 2, 3):
        s = solution(start=2.6 if n == 1 else 8.0)
        path = ROOT / "tests" / "levels" / f"level_{n}.script"
        path.write_text("# A solution: draw a body, two wheels and the driver, start, wheels on.\n" + "\n".join(s.lines) + "\n")
    for n, g in GADGET_LEVELS.items():
        s = gadget_solution(n)
        path = ROOT / "tests" / "levels" / f"level_{n}.script"
        path.write_text(f"# A solution: a body, two wheels, {g['what']}, the driver; start, wheels on.\n" +
                        "\n".join(s.lines) + "\n")
    duel_solutions.write_all(ROOT)


if __name__ == "__main__":
    import sys
    if len(sys.argv) == 3:
        # tools/make_solutions.py LEVEL SHOTPREFIX: print a gadget level's solution with screenshots.
        print("\n".join(gadget_solution(int(sys.argv[1]), shots=sys.argv[2]).lines))
    else:
        main()
