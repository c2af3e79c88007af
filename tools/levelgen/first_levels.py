"""Levels 1 to 7: driving, pits, a ramp, then one gadget a level (fireworks, umbrella, propeller, glove).

Each track function lays its road on a make_levels.Road and returns what stands along it: coin and
crate x positions, the finish x, and any further scene objects (see levelgen.features).
"""
import math

from levelgen import duel, features
from levelgen.solution import BUTTONS, START, build, gadget_solution, solution

# Per level: the case records (kind, direction, amount) and the track.
TWO_WHEELS = [("wheel", "", 2), ("ragdoll", "", 1), ("", "", 0), ("", "", 0)]


def track_1(road):
    # A long run-up: a short or tall body that rears up as it lands from the drawing panel is back on
    # its wheels before the pit.
    road.stretch(9)                       # x 0..36
    road.pit(3)                           # over the water
    road.y -= 0.25                        # the far side a little lower: a car lands on its wheels
    road.stretch(6, border_first=True)   # x 39..63
    road.edge()
    return {"coins": [8, 9, 10], "crates": [22], "finish": road.x - 4, "objects": coins_at([42, 43, 44], road.y)}


def coins_at(xs, y):
    """Coins over road whose y is `y` (the "coins" of a track stand over road at y 0)."""
    return [features.coin(x, y + 1.0, f"coin_at_{x:g}") for x in xs]


def track_2(road):
    road.stretch(4)                       # x 0..16
    road.bump(8, 2)                       # a ramp up and down again
    road.pit(4)
    road.stretch(6, border_first=True)
    road.edge()
    return {"coins": [6, 7, 8, 38, 39, 40], "crates": [12, 44], "finish": road.x - 4}


def track_3(road):
    road.stretch(6)
    road.pit(3)
    road.y -= 0.25                        # each far side a little lower, so a car lands on its wheels
    middle = road.y
    road.stretch(4, border_first=True)
    road.angle = 6
    road.stretch(2)
    road.angle = 0
    road.pit(4)
    road.y -= 0.25
    road.stretch(5, border_first=True)
    road.edge()
    return {"coins": [6, 7, 8], "crates": [14], "finish": road.x - 4,
            "objects": coins_at([28, 29, 30], middle) + coins_at([56, 57, 58], road.y)}


def track_4(road):
    # Fireworks: a pit too long to drive over; a firework's push carries the car across.
    road.stretch(5)                       # x 0..20
    road.pit(11)
    road.y -= 1.0                         # the far side a little lower, so a flying car lands on it
    road.stretch(5, border_first=True)   # x 31..51
    road.edge()
    return {"coins": [6, 7, 8, 36, 37, 38], "crates": [], "finish": road.x - 4}


# Level 5's far side begins past the ramp (two 4-unit tiles at 12 degrees), the ledge and the pit.
FAR_5 = 12 + 8 * math.cos(math.radians(12)) + 4 + 30


def track_5(road):
    # Umbrella: up a ramp and off a ledge over a pit too wide to jump; the open umbrella glides the
    # car over it, and closing it above the far side drops the car onto the road.
    road.stretch(3)                       # x 0..12
    road.angle = 12
    road.stretch(2)                       # a ramp up to the ledge
    road.angle = 0
    road.stretch(1)
    road.pit(30)
    road.y -= 2.5
    road.stretch(6, border_first=True)
    road.edge()
    return {"coins": [5, 6, 7], "crates": [], "finish": road.x - 4}


def track_6(road):
    # Propeller: the far side of the pit stands higher; the propeller lifts the car up onto it.
    road.stretch(5)                       # x 0..20
    road.pit(5)
    road.y += 1.5
    road.stretch(3, border_first=True)
    road.angle = -10
    road.stretch(3)                       # down again to the finish
    road.angle = 0
    road.stretch(3)
    road.edge()
    return {"coins": [6, 7, 8], "crates": [], "finish": road.x - 4}


FIREWORK = [("wheel", "", 2), ("firework", "right", 1), ("", "", 0), ("", "", 0)]
UMBRELLA = [("wheel", "", 2), ("umbrella", "", 1), ("", "", 0), ("", "", 0)]
PROPELLER = [("wheel", "", 2), ("propeller", "", 1), ("", "", 0), ("", "", 0)]
GLOVE = [("wheel", "", 2), ("glove", "right", 1), ("ragdoll", "", 1), ("", "", 0)]

# Level: track, cases (kind, direction, amount; the driver goes into the first free case), the
# features a designer finds on the road, and what the level teaches.
LEVELS = {
    1: dict(track=track_1, cases=TWO_WHEELS, features="short pit, crate, coins",
            teaches="draw a body, put the wheels and the driver on, start"),
    2: dict(track=track_2, cases=TWO_WHEELS, features="bump, wider pit, two crates, coins",
            teaches="speed carries the car over a wider pit; the stop sign warns before it"),
    3: dict(track=track_3, cases=TWO_WHEELS, features="two pits, ramp between them, crate, coins",
            teaches="a long body bridges two pits in a row"),
    4: dict(track=track_4, cases=FIREWORK, features="pit too long to drive over, coins",
            teaches="fireworks: fire at the hint and fly over the long pit"),
    # The umbrella starts shut here: the hint before the ramp opens it, the one above the far side
    # shuts it again.
    5: dict(track=track_5, cases=UMBRELLA, features="ramp to a ledge, very long pit, coins",
            teaches="umbrella: open it at the hint, glide off the ledge, close it above the far side",
            umbrella_closed=True, second_hint=round(FAR_5 + 3, 2)),
    # The second hint stands above the high side, where the propeller goes off again.
    6: dict(track=track_6, cases=PROPELLER, features="pit to a higher far side, slope down, coins",
            teaches="propeller: lift the car up onto the high side, off again above it",
            second_hint=28),
    7: dict(track=duel.glove_track, cases=GLOVE, features="two crate walls across the road, coins",
            teaches="glove: punch the crate walls out of the way"),
}


# The gadget levels' solutions. Each of these levels is its gadget's first, so the road's hint holds
# the car at x 12 until the gadget's button is pressed.
GADGET_LEVELS = {
    4: {"what": "a firework on the tail, fired at the hint before the long pit", "at": (-150, -20), "taps": [2.2]},
    # The umbrella starts shut: the first hint's press opens it for the glide, the second hint's (above
    # the far side) shuts it; each press comes while its hint holds the car.
    5: {"what": "the umbrella on the nose, opened at the first hint and closed at the second, above the far side",
        "at": (150, -40), "taps": [1.6, 4.9]},
    # The propeller near the middle lifts the car level; the driver sits in front of it. On at the
    # first hint, off at the second, above the high side.
    6: {"what": "the propeller in the middle, on at the hint before the pit and off at the hint above the high side",
        "at": (-20, -40), "driver": (120, 10), "taps": [1.6, 3.2]},
}


def solutions():
    """Levels 1 to 6 (level 7's glove solution is written with the duels')."""
    out = {}
    for n in (1, 2, 3):
        out[f"level_{n}"] = ("A solution: draw a body, two wheels and the driver, start, wheels on.",
                             solution(start=2.6 if n == 1 else 8.0))
    for n, g in GADGET_LEVELS.items():
        out[f"level_{n}"] = (f"A solution: a body, two wheels, {g['what']}, the driver; start, wheels on.",
                             gadget_solution(g))
    return out


def retry_script():
    """Level 4 lost on the first try and played again from the lose panel's restart: a tall box whose
    firework, high on its tail and fired at the hint, does not carry it onto the far side (on seeds 1
    to 3). The retry must stop at the hint again."""
    box = [(-110, -80), (110, -80), (110, 110), (-110, 110), (-110, -80)]
    s = build([box], lambda a, b, _: max(3, int(max(abs(b[0] - a[0]), abs(b[1] - a[1])) / 10)),
              [(-100, -95), (100, -95)], [(1, (-110, 90))], (2, (0, 115)), [(1, 1.58)])
    s.t += 6.0                            # the lose panel is up
    s.tap((0, -60))                       # its restart
    s.t += 0.6
    s.tap(START)
    s.t += 0.3
    s.tap(BUTTONS[0])
    s.t += 2.0                            # the car stands frozen at the hint again
    return s
