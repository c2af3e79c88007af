#!/usr/bin/env python3
"""Writes the input scripts that play the coin economy's flows on level 1, headless:

    tests/economy/win_payout.script   win level 1, take the plain payout, go on to level 2
    tests/economy/lose_thrice.script  lose level 1, restart from the lose panel with the same car, twice

Positions are in canvas units (720 x 1280, origin at the centre, y up), times in seconds since launch.

    tools/make_economy_scripts.py
"""
import pathlib

from levelgen.solution import CASE_DRIVER, CASE_WHEEL, START, WHEEL_BUTTON, Script, solution

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "tests" / "economy"

# Where the panels' buttons are (tools/levelgen/economy.py).
NO_THANKS = (0, -430)
RESTART = (0, -60)
SKIP_RESTART = (0, -150)


def win_payout():
    s = solution(start=2.6)
    # The win panel comes about 10.6 s in; its no-thanks choice is tappable 1.45 s later.
    s.t = 12.6
    s.at(0, "shot win_panel.png")
    s.tap(NO_THANKS)
    s.at(0.2, "shot win_spray.png")
    s.at(0.4, "shot win_spray_late.png")
    return s


def sinking_car(s):
    """A short body with its two wheels close together under it: when the wheels bite it rears up,
    throws the driver off, turns over onto its wheels' backs and sinks through the road into the
    water. It loses the same way every time, whatever the crate's splinters do further on."""
    s.stroke((-60, -60), (60, -60), steps=30)
    s.stroke(CASE_WHEEL, (-55, -75), steps=15)
    s.stroke(CASE_WHEEL, (55, -75), steps=15)
    s.stroke(CASE_DRIVER, (0, 10), steps=15)


def drive(s):
    s.tap(START)
    s.t += 0.3
    s.tap(WHEEL_BUTTON)


def lose_thrice():
    s = Script(2.6)
    sinking_car(s)
    drive(s)
    # Each run is lost about four seconds after the start; seven seconds after the wheels are switched
    # on, the lose panel offers the restart, which rebuilds the same car on the drawing screen.
    for attempt in (1, 2):
        s.t += 7.0
        s.at(0, f"shot lose_{attempt}.png")
        s.tap(RESTART)
        s.at(0.6, f"shot restarted_{attempt}.png")
        drive(s)
    s.t += 7.0
    s.at(0, "shot skip_panel.png")
    return s


def main():
    header = {"win_payout": "# Win level 1, take the plain payout and go on to level 2.\n",
              "lose_thrice": "# Lose level 1 three times, restarting from the lose panel: the skip panel follows.\n"}
    for name, s in (("win_payout", win_payout()), ("lose_thrice", lose_thrice())):
        (OUT / f"{name}.script").write_text(header[name] + "\n".join(s.lines) + "\n")


if __name__ == "__main__":
    main()
