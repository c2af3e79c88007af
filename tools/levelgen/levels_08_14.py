"""Levels 8 to 14: the hazards come in one at a time (hanging saws, moving platforms, a big jump under a
zoom zone, jump platforms, humps, saws standing in the road), each with a gadget the player already
knows; level 14 is the first that needs two gadgets together.

Each track function lays its road on a make_levels.Road and returns what stands along it (see
levelgen.first_levels and levelgen.features).
"""
from levelgen import features
from levelgen.levels_23_30 import on_poles
from levelgen.solution import build

TOP = 0.25          # the road's top where it is flat, above the road's y


def coins(xs, y):
    """Coins over a stretch whose road lies at `y` (the table's "coins" stand over road at y 0)."""
    return [features.coin(x, y + TOP + 0.75, f"coin_at_{x:g}") for x in xs]


def coins_in_the_air(points):
    """Coins at world points (x, y) along a flight line."""
    return [features.coin(x, y, f"coin_at_{x:g}") for x, y in points]


def crate(x, y):
    """A crate on road at `y`."""
    return features.crate(x, y + TOP + 0.5, f"crate_at_{x:g}")


def track_8(road):
    # Saws: blades hang over the road, low enough to cut a tall body; a flat car slides under them
    # all. The coins under the blades tempt a taller body. At the end a blade stands in the road,
    # and a hump before it throws the car over.
    road.stretch(6)                       # x 0..24
    road.pit(3)
    road.stretch(7, border_first=True)   # x 27..55
    road.pit(4)
    road.stretch(5, border_first=True)   # x 59..79
    road.bump(11, 2)                      # the hump, steep enough to throw a fast car too...
    hump = road.x
    road.stretch(9)                       # ...and the standing blade beyond it
    road.edge()
    # The blade past the second pit hangs higher: a faster car (an upgraded wheel) bounces higher
    # off the landing.
    saws = [features.saw(14, TOP + 2.6), features.saw(44, TOP + 2.6), features.saw(50, TOP + 2.6),
            features.saw(71, TOP + 2.9), features.saw(hump + 4, TOP)]
    return {"coins": [13, 14, 15, 43, 44, 45, 49, 50, 51, 70, 71, 72], "crates": [hump + 24],
            "objects": saws, "finish": road.x - 4}


def track_9(road):
    # Moving platforms: a bridge of two platforms rises out of a pit too long to jump and sinks again;
    # the car waits with its wheels off until the bridge is up. Further on a lift in a shaft a little
    # longer than itself carries the car up to a higher road; a car whose wheels stand close together
    # can drop into the gap beside it.
    road.stretch(3)                       # x 0..12
    road.pit(8)                           # the bridge, x 12..20
    road.stretch(4, border_first=True)   # x 20..36
    road.pit(6)                           # the lift's shaft, x 36..42
    road.y += 2.5
    road.stretch(6, border_first=True)   # x 42..66, up high
    road.edge()
    bridge = [features.mover(x, -3.0, lower=-3.0, upper=0.0, speed=0.05, pause=2.0) for x in (14, 18)]
    lift = features.mover(39.0, 0.0, lower=0.0, upper=2.5, speed=0.04, pause=1.5)
    return {"coins": [6, 7, 8, 27, 28, 29], "crates": [],
            "objects": bridge + [lift] + coins([50, 51, 52], road.y) + [crate(58, road.y)], "finish": road.x - 4}


def track_10(road):
    # The big jump: a long climb to a ledge high over the water, a pit far too long to jump, and the
    # far road at nearly the same height. The camera pulls back over the pit; a firework or the
    # umbrella carries the car across.
    road.stretch(5)                       # x 0..20
    road.angle = 12
    road.stretch(4)                       # the climb, about 3.3 up
    road.angle = 0
    road.stretch(1)                       # the ledge, to x 39.6
    ledge = road.x
    road.pit(36)
    road.y -= 0.3
    road.stretch(8, border_first=True)
    road.edge()
    far = ledge + 36
    return {"coins": [8, 9, 10], "crates": [],
            "objects": [features.zoom_zone(ledge + 18, road.y + 1, radius=30), crate(far + 20, road.y)]
            + coins([far + 8, far + 9, far + 10], road.y), "finish": road.x - 4,
            # Over the pit the camera pulls far back, so both edges of the jump come into view.
            "camera": {"zoomShift": [0, 3, -30]}}


PIT_11 = 10         # each pit of level 11: too long to drive over, short enough to hop


def track_11(road):
    # Jump platforms: the numbered tiles mark where a downward glove should punch the road, so the
    # car hops over the long pit behind them onto the higher far side. Twice. A column of saws hangs
    # over the second pit above a punched hop: a car that bounces off the platform without a punch
    # flies too high and into it.
    road.stretch(9)                       # x 0..36, the last twelve the jump platform
    plats, curtain = [], []
    for k, far in enumerate((6, 7)):
        plats.append({"position": [road.x - 12, road.y, 4], "rotation": [0, 0, 0]})
        if k == 1:
            curtain = [features.saw(road.x + PIT_11 / 2, road.y + TOP + 3.3 + 1.8 * i, f"saw_over_pit_{i + 1}")
                       for i in range(5)]
        road.pit(PIT_11)
        road.y += 0.5
        road.stretch(far, border_first=True)
    road.edge()
    # The second row of coins hangs over the first pit, where a good hop carries the car.
    objects = coins([40, 41, 42], 1.0) + coins([82, 83, 84], road.y) + curtain
    return on_poles({"coins": [8, 9, 10], "crates": [], "objects": objects, "platforms": plats, "walls": [],
                     "finish": road.x - 4}, road)


def track_12(road):
    # Bumps: a roller road of humps that toss a fast car about, then a pit before a ledge far above
    # the road; the propeller lifts the car up there.
    road.stretch(4)                       # x 0..16
    crests = []
    for rise in (4, 6, 8):                # three humps, each steeper
        crests.append(road.bump(rise))
        road.stretch(1)
    road.stretch(4)                       # the car settles
    edge = road.x
    road.pit(6)
    road.y += 3.0
    high = road.y
    road.stretch(6, border_first=True)   # the ledge
    road.angle = -12
    road.stretch(3)                       # down again
    road.angle = 0
    road.stretch(4)
    road.edge()
    on_crests = [c for x, y in crests for c in coins([x], y)]
    return {"coins": [], "crates": [],
            "objects": on_crests + coins([edge + 12, edge + 13, edge + 14], high), "finish": road.x - 4}


def track_13(road):
    # A saw field: a long row of blades stands up out of the road, far too long to jump from the
    # kicker before it; a firework lit on the way to the kicker carries a car that flies straight
    # over them all.
    road.stretch(6)                       # x 0..24
    road.angle = 12
    road.stretch(2)                       # the kicker
    road.angle = 0
    lip = road.x
    road.stretch(32)                      # the saw field and the long road after it
    road.edge()
    # The blades past the eighth are named apart from the shared numbering, so later levels' blades
    # keep their names.
    saws = [features.saw(lip + 6 + 7 * k, road.y + TOP) for k in range(8)]
    saws += [features.saw(lip + 6 + 7 * k, road.y + TOP, f"saw_field_{k + 1}") for k in range(8, 14)]
    return {"coins": [8, 9, 10], "crates": [],
            # Along the firework's flight line over the saws.
            "objects": saws + coins_in_the_air([(lip + 12, 6.0), (lip + 23, 7.0), (lip + 34, 7.4)]),
            "finish": road.x - 4}


PIT_14 = 150        # the pit of level 14 and the height of its far side
HIGH_14 = 5.0


def track_14(road):
    # Two gadgets together: a kicker, then a pit so long and a far side so high that the firework's
    # climb alone falls short and the umbrella's glide alone is too low; fired and then held up by
    # the umbrella, the car glides high over the far road to the finish.
    road.stretch(5)                       # x 0..20
    road.angle = 12
    road.stretch(2)                       # the kicker
    road.angle = 0
    road.stretch(1)
    lip = road.x
    road.pit(PIT_14)
    road.y = HIGH_14
    road.stretch(12, border_first=True)
    road.edge()
    far = lip + PIT_14
    # A curtain of saws hangs under the far edge, down to the water: a car gliding too low is cut up.
    curtain = [features.saw(far + 0.5, HIGH_14 - 1.2 - 2 * k) for k in range(6)]
    # Coins hang along the glide, high over the pit.
    glide = coins_in_the_air([(lip + 98, 9.5), (lip + 109, 9.3), (lip + 120, 9.05)])
    return {"coins": [6, 7, 8], "crates": [], "objects": curtain + glide + coins([far + 20, far + 21], HIGH_14),
            "finish": road.x - 4}


TWO_WHEELS = [("wheel", "", 2), ("ragdoll", "", 1), ("", "", 0), ("", "", 0)]

JUMP_10 = [("wheel", "", 2), ("firework", "right", 1), ("umbrella", "", 1), ("", "", 0)]

PUNCH_11 = [("wheel", "", 2), ("glove", "down", 1), ("", "", 0), ("", "", 0)]

LIFT_12 = [("wheel", "", 2), ("propeller", "", 1), ("", "", 0), ("", "", 0)]

FIREWORK_13 = [("wheel", "", 2), ("firework", "right", 1), ("", "", 0), ("", "", 0)]

GLIDE_14 = [("wheel", "", 2), ("firework", "right", 1), ("umbrella", "", 1), ("", "", 0)]

LEVELS = {
    8: dict(track=track_8, cases=TWO_WHEELS,
            features="saws hanging over the road, two pits, a hump over a standing saw, coins, a crate",
            teaches="saws cut off what they touch: keep the body low under them"),
    9: dict(track=track_9, cases=TWO_WHEELS,
            features="a bridge rising and sinking in a long pit, a lift up to a higher road, coins",
            teaches="moving platforms: wait for the bridge before switching the wheels on; ride the lift"),
    # The umbrella starts shut, so the big jump is never made without touching a gadget.
    10: dict(track=track_10, cases=JUMP_10,
             features="a climb to a high ledge, a very long pit under a zoom zone, coins",
             teaches="milestone: the big jump; fire a firework up the climb, or open the umbrella and glide",
             umbrella_closed=True),
    11: dict(track=track_11, cases=PUNCH_11,
             features="two jump platforms, each before a long pit to a higher road, high saws over the second, coins",
             teaches="jump platforms: punch the road with a downward glove on the tiles to hop the pit"),
    12: dict(track=track_12, cases=LIFT_12,
             features="three humps, a pit below a high ledge, a slope down, coins",
             teaches="bumps toss a fast car; the propeller steadies it over them and lifts it onto the ledge"),
    13: dict(track=track_13, cases=FIREWORK_13,
             features="a kicker before a long row of saws standing in the road, coins",
             teaches="saws cut the wheels off: fire the firework before the kicker and fly over the saws"),
    14: dict(track=track_14, cases=GLIDE_14,
             features="a kicker, a very long pit to a high far side with saws under its edge, coins in the air",
             teaches="two gadgets together: the firework climbs, the umbrella holds the car up to the far side"),
}


# --- Solutions -------------------------------------------------------------------------------------

def play(body, wheels, gadgets=(), driver=(1, (0, 10)), taps=(), start=8.0, wait=0.0):
    """A script that draws `body` (a list of points, one stroke), drags a wheel from the first case to
    each point of `wheels`, each (case, point) of `gadgets` and the driver, starts, switches the
    wheels on `wait` seconds later and then taps (button index, seconds after the wheels) in order."""
    return build([body], lambda a, b, _: max(2, int(max(abs(b[0] - a[0]), abs(b[1] - a[1])) / 12)), wheels,
                 gadgets, driver, taps, start, wait)


FLAT = [(-220, -60), (220, -60)]
FLAT_WHEELS = [(-190, -75), (190, -75)]
# An arch over two wheels at its feet.
ARCH = [(-220, -60), (-120, 0), (0, 20), (120, 0), (220, -60)]
ARCH_WHEELS = [(-200, -70), (200, -70)]


def solutions():
    """Winning input scripts: {script name: (comment, levelgen.solution.Script)}."""
    return {
        "level_8": ("A solution: a flat body low under the saws, two wheels, the driver; start, wheels on.",
                    play(FLAT, FLAT_WHEELS)),
        "level_9": ("A solution: a flat body, two wheels, the driver; start, wait for the bridge to rise, wheels "
                    "on; the lift carries the car up.", play(FLAT, FLAT_WHEELS, wait=3.5)),
        "level_10": ("A solution: a flat body, two wheels, a firework on the tail fired before the climb, the "
                     "driver; start, wheels on.",
                     play(FLAT, FLAT_WHEELS, gadgets=[(1, (-230, -50))], driver=(3, (0, 10)), taps=[(1, 1.0)])),
        "level_10_b": ("Another solution: an arch, two wheels at its feet, the umbrella on its top, the driver "
                       "behind it; the umbrella opens on the climb, the car glides over the pit and the umbrella "
                       "closes above the far road.",
                       play(ARCH, ARCH_WHEELS, gadgets=[(2, (0, 40))], driver=(3, (-110, 20)),
                            taps=[(1, 1.0), (1, 6.9)])),
        "level_11": ("A solution: a flat body, two wheels, a downward glove under its middle, the driver; start, "
                     "wheels on, punch on the last tiles of each jump platform.",
                     play(FLAT, FLAT_WHEELS, gadgets=[(1, (0, -60))], driver=(2, (-100, 10)),
                          taps=[(1, 1.9), (1, 3.15)])),
        "level_12": ("A solution: a flat body, two wheels, the propeller in the middle, the driver in front; start, "
                     "wheels on, the propeller on over the humps and off above the ledge.",
                     play(FLAT, FLAT_WHEELS, gadgets=[(1, (-20, -40))], driver=(2, (120, 10)),
                          taps=[(1, 2.2), (1, 3.5)])),
        "level_13": ("A solution: a flat body, two wheels, a firework on the tail fired on the way to the kicker, "
                     "the driver; start, wheels on.",
                     play(FLAT, FLAT_WHEELS, gadgets=[(1, (-230, -50))], driver=(2, (0, 10)), taps=[(1, 1.2)])),
        "level_14": ("A solution: a flat body, two wheels, a firework on the tail, the umbrella open on top, the "
                     "driver; start, wheels on, the firework on the way to the kicker; the umbrella holds the car "
                     "up over the pit.",
                     play(FLAT, FLAT_WHEELS, gadgets=[(1, (-230, -50)), (2, (0, 60))], driver=(3, (-100, 10)),
                          taps=[(1, 1.2)])),
    }
