"""Levels 15 to 22: the hazards met one at a time in levels 8 to 14 now come together, and the first
levels ask for two gadgets in one run (fireworks then umbrella, propeller then glove).

Each track function lays its road on a make_levels.Road and returns what stands along it: coin and
crate x positions, the finish x, jump platforms, crate walls and further scene objects (see
levelgen.features).
"""
import math

from levelgen import features
from levelgen import solution

TOP = 0.25  # the road's top where it is flat, above road.y


def platform(road):
    """A jump platform lying on the road here (flat stretches only): the launch pad before a pit."""
    return {"position": [road.x - 10, road.y, 4], "rotation": [0, 0, road.angle]}


def cliff(road, depth=7.0):
    """Saws hidden behind the wall under the near edge of a raised road here: a car that comes in too
    low breaks on the cliff instead of slipping under the road."""
    return [features.saw(road.x + 1.2, road.y - 1.6 - 1.8 * k) for k in range(int(depth / 1.8) + 1)]


def standing_saw(road, x):
    """A saw standing on the flat road at x (its blade touches the road)."""
    return features.saw(x, road.y + TOP + 1.0)


def slope_down(road, tiles):
    """A slope of `tiles` tiles from here down to the start's height."""
    road.angle = -math.degrees(math.asin(road.y / (4 * tiles)))
    road.stretch(tiles)
    road.angle = 0
    road.y = 0.0


def track_15(road):
    # Fireworks over a canyon: a ramp, a pit no plain jump crosses, and two saws standing on the far
    # side's first stretch, so the firework must be lit at the foot of the ramp to fly past them.
    road.stretch(4)                       # x 0..16
    road.angle = 12
    road.stretch(2)                       # the ramp, up 1.7
    road.angle = 0
    road.pit(40)
    road.y = 0.0                          # the far side at the start's height
    objects = cliff(road)
    start = road.x                        # x 63.8
    road.stretch(14, border_first=True)
    road.edge()
    # Six saws: a late or weak flight comes down among them.
    objects += [standing_saw(road, start + d) for d in (2.5, 6, 9.5, 13, 16.5, 20)]
    return {"coins": [5, 6, 7] + [start + d for d in (14, 15, 16, 30, 31, 32)],
            "crates": [start + 22, start + 38], "finish": road.x - 4, "objects": objects}


def track_16(road):
    # Fireworks then umbrella: the firework lit on the ramp climbs high, the open umbrella holds the
    # flight level over a canyon no plain flight crosses, and closing it above the high far side
    # drops the car onto the road.
    road.stretch(4)                       # x 0..16
    road.angle = 12
    road.stretch(2)                       # the ramp, up 1.7
    road.angle = 0
    road.pit(100)
    road.y = 4.3
    objects = cliff(road, depth=12)
    far = road.x
    road.stretch(15, border_first=True)
    road.edge()
    # Coins along the glide over the canyon and where the car touches down.
    objects += [coin(x, y, f"air_coin_{x}") for x, y in ((100, 6.6), (112, 6.35), (125, 6.05))]
    objects += [coin(far + d, road.y + TOP + 0.75, f"far_coin_{d}") for d in (44, 45, 46)]
    return {"coins": [5, 6, 7], "crates": [], "finish": road.x - 4, "objects": objects}


def track_17(road):
    # Propeller over a cliff: a pit before a ledge 2.8 units up, then down a slope to a gap where a
    # platform rises and sinks, and a crate past it.
    road.stretch(5)                       # x 0..20
    road.pit(8)
    road.y = 2.8
    objects = cliff(road)
    road.stretch(5, border_first=True)   # x 28..48
    slope_down(road, 4)
    road.stretch(3)
    gap = road.x
    road.pit(4)
    objects.append(features.mover(gap + 2, -0.25, lower=-1.5, upper=-0.25, direction=features.DOWN,
                                  speed=0.02, pause=1.0))
    road.stretch(5, border_first=True)
    road.edge()
    return {"coins": [6, 7, 8] + [gap - 8, gap - 7, gap - 6, gap + 12, gap + 13, gap + 14],
            "crates": [gap + 8], "finish": road.x - 4, "objects": objects}


def track_18(road):
    # Glove through a fortified road: a crate wall at the start where the car is still slow, one
    # past a bump and one on a plateau between two slopes, with a jump platform on the way up.
    road.stretch(5)                       # x 0..20
    road.bump(8)                          # a bump
    road.y = 0.0
    road.stretch(4)                       # x 28..44
    jump = platform(road)
    road.angle = 10
    road.stretch(3)                       # up to a plateau 2.1 high
    road.angle = 0
    plateau = road.x
    objects = crate_wall(plateau + 6, road.y, "plateau_wall")
    # The first wall is two crates thick and three high: the wheels alone cannot shove it over.
    objects += crate_wall(6, 0.0, "gate_a", high=3) + crate_wall(7, 0.0, "gate_b", high=3)
    objects += [coin(plateau + d, road.y + TOP + 0.75, f"plateau_coin_{d}") for d in (12, 13, 14)]
    road.stretch(5)
    slope_down(road, 3)
    road.stretch(5)
    road.edge()
    return {"coins": [9, 10, 11, 38, 39, 40, road.x - 12, road.x - 11, road.x - 10], "crates": [],
            "walls": [33], "platforms": [jump], "finish": road.x - 4, "objects": objects}


def coin(x, y, name):
    """A coin at any height (the track's "coins" stand on the flat road), for a line through the air."""
    return features.coin(x, y, name)


def crate_wall(x, road_y, name, high=3):
    """A wall of `high` crates standing at x on flat road laid at height `road_y` (levels with "walls")."""
    return features.crate_wall(x, road_y + TOP, name, high)


def track_19(road):
    # Propeller then glove: a pit to a ledge 2.5 up where a crate wall stands, then down a slope to
    # the finish. The road in is clear, so the car comes to the pit at the pace it was drawn for.
    road.stretch(5)                       # x 0..20
    road.pit(6)
    road.y = 2.5
    objects = cliff(road)
    ledge = road.x                        # x 26
    road.stretch(6, border_first=True)   # x 26..50
    objects += crate_wall(ledge + 13, road.y, "ledge_wall")
    objects += [coin(ledge + d, road.y + TOP + 0.75, f"ledge_coin_{d}") for d in (18, 19, 20)]
    slope_down(road, 3)
    road.stretch(5)
    road.edge()
    # An empty "walls" list gives the level the glove's tuning without the plain walls.
    return {"coins": [3, 4, 5, road.x - 12, road.x - 11, road.x - 10], "crates": [], "walls": [],
            "finish": road.x - 4, "objects": objects}


def track_20(road):
    # The grand canyon: a kicker that throws the car off the road for a moment, then a ramp, the
    # firework and the open umbrella carry it over a canyon with a saw island in its middle to a far
    # side seven units up: too high for the umbrella alone, too far for the firework alone.
    road.stretch(5)                       # x 0..20
    road.angle = 12
    road.stretch(1)                       # the kicker
    road.angle = 0
    kick, kick_y = road.x, road.y
    road.stretch(12)                      # x 24..72
    ramp = platform(road)
    road.angle = 12
    road.stretch(2)                       # the ramp, up 1.7
    road.angle = 0
    edge = road.x
    road.pit(90)
    road.y = 7.0
    # The name a standing saw on the kicker's landing once took stays unused, so the objects of the
    # levels after this one keep their names.
    next(features._ids)
    objects = cliff(road, depth=12)
    far = road.x
    road.stretch(24, border_first=True)
    road.edge()
    # The saw island: a resting platform with a tower of two saws, under the flight line.
    island_x, island_y = edge + 30, 3.0
    objects.append(features.mover(island_x, island_y, lower=island_y, upper=island_y, speed=0.0))
    objects += [features.saw(island_x, island_y + TOP + 1.0), features.saw(island_x, island_y + TOP + 2.9)]
    # The camera pulls in on the saw tower while the car flies past it.
    objects.append(features.zoom_zone(island_x, island_y + 2.0, radius=10))
    # Coins where the kicker lands the car, along the flight's top over the island, and on the far side.
    objects += [coin(kick + d, kick_y + TOP + 0.75, f"kick_coin_{d}") for d in (42, 43, 44)]
    objects += [coin(x, y, f"air_coin_{x}") for x, y in ((117, 9.5), (125, 9.4), (133, 9.2))]
    objects += [coin(far + d, road.y + TOP + 0.75, f"far_coin_{d}") for d in (62, 63, 64)]
    return {"coins": [3, 4, 5], "crates": [], "finish": road.x - 4, "objects": objects,
            "platforms": [ramp]}


def track_21(road):
    # Propeller then umbrella: up onto a tower five units high over a pit where a platform rises
    # and sinks, then off the tower's far edge the umbrella glides the car past a saw island down to
    # the far side.
    road.stretch(4)                       # x 0..16
    road.pit(8)
    objects = [features.mover(20, -1.5, lower=-1.5, upper=0.0, speed=0.02, pause=1.0)]
    road.y = 5.0
    objects += cliff(road, depth=10)
    tower = road.x                        # x 24
    road.stretch(7, border_first=True)   # x 24..52
    edge = road.x
    road.pit(44)
    road.y = 1.0
    objects += cliff(road, depth=8)
    far = road.x
    road.stretch(14, border_first=True)
    road.edge()
    island_x, island_y = edge + 22, -1.0
    objects.append(features.mover(island_x, island_y, lower=island_y, upper=island_y, speed=0.0))
    objects += [features.saw(island_x, island_y + TOP + 1.0), features.saw(island_x, island_y + TOP + 2.9)]
    objects += [coin(tower + d, 5.0 + TOP + 0.75, f"tower_coin_{d}") for d in (16, 17, 18)]
    objects += [coin(far + d, road.y + TOP + 0.75, f"far_coin_{d}") for d in (40, 41, 42)]
    return {"coins": [3, 4, 5], "crates": [], "finish": road.x - 4, "objects": objects}


def track_22(road):
    # Glove then firework: a crate wall at the start, a bump, then a lip before a pit too long for a
    # plain jump with a platform riding up and down in it, and a last wall on the landing.
    road.stretch(4)                       # x 0..16
    road.bump(8)                          # a bump
    road.y = 0.0
    road.stretch(6)                       # x 24..48
    road.angle = 6
    road.stretch(1)                       # a lip at the edge
    road.angle = 0
    edge = road.x
    road.pit(50)
    road.y = -1.5
    objects = cliff(road)
    far = road.x
    road.stretch(12, border_first=True)
    road.edge()
    objects.append(features.mover(edge + 14, -3.0, lower=-3.0, upper=-1.0, speed=0.03, pause=0.5))
    objects += crate_wall(far + 30, road.y, "far_wall")
    return {"coins": [6, 7, 8, 28, 29, 30], "crates": [], "walls": [5], "finish": road.x - 4,
            "objects": objects}


# Where the cases and the in-play buttons stand: the cases in a row on the drawing screen, one
# in-play button per gadget case (wheels first) in the row below.
WHEELS = [(-190, -75), (190, -75)]


def build(body, gadgets, taps, wheels=WHEELS, driver=(0, 10), start=8.0):
    """A run: the body stroke(s), the wheels, each gadget (case index, place on the body), the driver
    (from the first case after the gadgets), start, wheels on, then each tap (button index, seconds
    after the wheels went on)."""
    used = {0} | {case for case, _ in gadgets}
    return solution.build(body, lambda a, b, _: max(1, round(((b[0] - a[0]) ** 2 + (b[1] - a[1]) ** 2) ** 0.5 / 11.0)),
                          wheels, gadgets, (max(used) + 1, driver), sorted(taps, key=lambda tap: tap[1]), start)


FLAT = [[(-220, -60), (220, -60)]]

FIREWORK = ("firework", "right", 1)
DRIVER = ("ragdoll", "", 1)
NONE = ("", "", 0)
WHEELS_2 = ("wheel", "", 2)

# Level: track, cases (kind, direction, amount; the driver goes into the first free case), the
# features a designer finds on the road, and what the level teaches.
LEVELS = {
    15: dict(track=track_15, cases=[WHEELS_2, FIREWORK, NONE, NONE],
             features="ramp, canyon, six saws standing past it, crates, coins",
             teaches="light the firework at the foot of the ramp to fly past the saws"),
    16: dict(track=track_16, cases=[WHEELS_2, FIREWORK, ("umbrella", "", 1), NONE],
             features="ramp, a 100-unit canyon to a far side 4.3 units up, coins",
             teaches="two gadgets: the firework climbs, the open umbrella holds the flight"),
    17: dict(track=track_17, cases=[WHEELS_2, ("propeller", "", 1), NONE, NONE],
             features="pit to a ledge 2.8 up, slope down, sinking platform, crate, coins",
             teaches="propeller early enough to clear the cliff, off above the ledge"),
    18: dict(track=track_18, cases=[WHEELS_2, ("glove", "right", 1), DRIVER, NONE],
             features="three crate walls: at the start, past a bump, on a plateau; jump platform, coins",
             teaches="punch the walls down; the wheels alone stall at the first"),
    19: dict(track=track_19, cases=[WHEELS_2, ("propeller", "", 1), ("glove", "right", 1), NONE],
             features="pit to a ledge 2.5 up with a crate wall on it, slope, coins",
             teaches="two gadgets: lift over the cliff, punch through the wall on the ledge"),
    20: dict(track=track_20, cases=[WHEELS_2, FIREWORK, ("umbrella", "", 1), NONE],
             features="kicker, jump platform, ramp, 90-unit canyon with a saw island (zoom), far side 7 up, coins",
             teaches="milestone: umbrella shut for the kicker, then firework and umbrella over the canyon"),
    21: dict(track=track_21, cases=[WHEELS_2, ("propeller", "", 1), ("umbrella", "", 1), NONE],
             features="pit with a rising platform, tower 5 up, long pit with a saw island, coins",
             teaches="two gadgets: propeller up the tower, umbrella down past the saws"),
    22: dict(track=track_22, cases=[WHEELS_2, ("glove", "right", 1), FIREWORK, NONE],
             features="crate wall at the start, bump, lip before a long pit with a rising platform, wall on the landing",
             teaches="two gadgets: punch the gate, light the firework before the lip"),
}


def punches(*windows, every=0.3, button=1):
    """Glove taps every `every` seconds through each (from, to) window (seconds after the wheels)."""
    return [(button, a + every * k) for a, b in windows for k in range(int((b - a) / every) + 1)]


# Per script: its comment and its maker.
SOLUTIONS = {
    "level_15": ("A solution: a flat body, two wheels, a firework on the tail lit at the foot of the ramp, the driver.",
                 lambda: build(FLAT, [(1, (-150, -20))], [(1, 1.0)])),
    "level_16": ("A solution: a flat body, two wheels, a firework on the tail lit on the ramp, the umbrella kept "
                 "open over the canyon, the driver.",
                 lambda: build(FLAT, [(1, (-150, -20)), (2, (0, 40))], [(1, 1.3)], driver=(60, 10))),
    "level_17": ("A solution: a flat body, two wheels, the propeller in the middle, on before the pit and off "
                 "above the ledge, the driver in front.",
                 lambda: build(FLAT, [(1, (-20, -40))], [(1, 0.75), (1, 2.1)], driver=(120, 10))),
    "level_18": ("A solution: a flat body, two wheels, a forward glove on the nose, the driver; punch at the gate, "
                 "then again from the bump to the finish.",
                 lambda: build(FLAT, [(1, (230, -40))], punches((0.5, 2.5), (4.0, 10.0)))),
    "level_19": ("A solution: a flat body, two wheels, the propeller in the middle, a forward glove on the nose, "
                 "the driver; lift over the cliff, punch the wall on the ledge.",
                 lambda: build(FLAT, [(1, (-20, -40)), (2, (230, -40))],
                                          [(1, 0.6), (1, 2.3)] + punches((3.2, 6), every=0.25, button=2),
                                          driver=(120, 10))),
    "level_20": ("A solution: a flat body, two wheels, a firework on the tail, the umbrella on top, the driver; the "
                 "umbrella shut at once for the kicker, then the firework lit and the umbrella opened at the ramp.",
                 lambda: build(FLAT, [(1, (-150, -20)), (2, (0, 40))], [(2, 0.05), (1, 4.0), (2, 4.2)],
                                          driver=(60, 10))),
    "level_20_b": ("A second solution: a flat body with a mast, two wheels, a firework under the tail, the umbrella on "
                   "top of the mast, the driver in front; the same three taps, the firework a little earlier.",
                   lambda: build([FLAT[0], [(-100, -60), (-100, 20)]], [(1, (-150, -20)), (2, (-100, 40))],
                                            [(2, 0.05), (1, 3.8), (2, 4.05)], driver=(60, 10))),
    "level_21": ("A solution: a flat body, two wheels, the propeller in the middle, the umbrella on top, the "
                 "driver in front; propeller on once rolling and off above the tower, the umbrella left open.",
                 lambda: build(FLAT, [(1, (-20, -40)), (2, (0, 40))], [(1, 2.2), (1, 4.5)],
                                          driver=(120, 10))),
    "level_22": ("A solution: a flat body, two wheels, a forward glove on the nose, a firework on the tail, the "
                 "driver; punch the gate open, light the firework on the way to the lip.",
                 lambda: build(FLAT, [(1, (230, -40)), (2, (-150, -20))], punches((0.2, 2.0)) + [(2, 3.1)])),
}


def solutions():
    """Winning input scripts: {script name: (comment, levelgen.solution.Script)}."""
    return {name: (comment, make()) for name, (comment, make) in SOLUTIONS.items()}
